// Loading libraries by Windows module names, reference counting and entry
// points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "winbase.h"

namespace fs = std::filesystem;

namespace {

using IntFunction = int (*)();

// A NULL module asks GetModuleFileNameA for the program's own path. The string is built from the
// returned length, and parent_path drops the file name, so the result has no trailing separator
// and callers add their own.
std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
  return fs::path(std::string(path, length)).parent_path().string();
}

// A missing entry gives -1 instead of a call through a null pointer, so a failed lookup shows up
// as a wrong value in the caller's expectation.
int Call(HMODULE module, const char* name) {
  auto function = reinterpret_cast<IntFunction>(GetProcAddress(module, name));
  return function ? function() : -1;
}

TEST(ModulesLoad, WindowsModuleNamesMapToTheSharedObjectNextToTheProgram) {
  for (const char* name : {"VeskTestLibA.dll", "vesktestliba.DLL", "VeskTestLibA", "VESKTESTLIBA.so"}) {
    SCOPED_TRACE(name);
    HMODULE module = LoadLibraryA(name);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Call(module, "Dll_Answer"), 42);
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    EXPECT_EQ(std::string(path, length), ProgramFolder() + "/VeskTestLibA.so");
    // Each spelling gives its reference back. One left over would keep the library loaded, and
    // EachLoadCountsAndTheLastFreeUnloads needs its own last free to be the one that unloads it.
    EXPECT_TRUE(FreeLibrary(module));
  }
}

TEST(ModulesLoad, PathsLoadTheirFileAndDllPathsFallBackToSo) {
  const std::string so = ProgramFolder() + "/VeskTestLibB.so";
  HMODULE byPath = LoadLibraryA(so.c_str());
  HMODULE byDllPath = LoadLibraryA((ProgramFolder() + "\\VeskTestLibB.DLL").c_str());
  ASSERT_NE(byPath, nullptr);
  // Equal handles show that both spellings reached one loaded module. Each load still took its own
  // reference, hence the two frees.
  EXPECT_EQ(byDllPath, byPath);
  FreeLibrary(byDllPath);
  FreeLibrary(byPath);
}

TEST(ModulesLoad, EachLoadCountsAndTheLastFreeUnloads) {
  HMODULE first = LoadLibraryA("VeskTestLibA.dll");
  HMODULE second = LoadLibraryA("VeskTestLibA.dll");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(GetModuleHandleA("VeskTestLibA.dll"), first);
  auto count = reinterpret_cast<IntFunction>(GetProcAddress(first, "Dll_CountCalls"));
  ASSERT_NE(count, nullptr);
  // The counter lives inside the library, so a first value of 1 also shows that no earlier load is
  // still holding it.
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(FreeLibrary(first));
  // Still loaded through the second reference: its state is kept.
  EXPECT_EQ(count(), 2);
  // From here on the count pointer must not be called, because the code it points to leaves with
  // the module. The old handles serve only as values to compare or to be refused.
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(GetModuleHandleA("VeskTestLibA.dll"), nullptr);
  EXPECT_FALSE(FreeLibrary(second));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Loaded afresh.
  HMODULE again = LoadLibraryA("VeskTestLibA.dll");
  // 1 rather than 3: the library's counter did not survive the unload.
  EXPECT_EQ(Call(again, "Dll_CountCalls"), 1);
  FreeLibrary(again);
}

TEST(ModulesLoad, MissingLibrariesAndEntriesGiveWindowsFailures) {
  EXPECT_EQ(LoadLibraryA("NoSuchLibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);

  // A file that is no library: refused, never run.
  fs::path broken = fs::temp_directory_path() / ("VeskBroken" + std::to_string(std::random_device{}()) + ".so");
  // The unnamed stream is destroyed at the end of this statement, so the text is written and the
  // file closed before LoadLibraryA opens it.
  std::ofstream(broken) << "not an ELF file";
  EXPECT_EQ(LoadLibraryA(broken.string().c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  fs::remove(broken);

  HMODULE module = LoadLibraryA("VeskTestLibA.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "Dll_Missing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // Only the module's own exports, not those of the libraries it uses.
  EXPECT_EQ(GetProcAddress(module, "CreateMutexA"), nullptr);
  FreeLibrary(module);
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "Dll_Answer"), nullptr);
}

TEST(ModulesLoad, ALibraryFindsItsOwnHandle) {
  HMODULE module = LoadLibraryA("VeskTestLibB.dll");
  ASSERT_NE(module, nullptr);
  auto own = reinterpret_cast<HMODULE (*)()>(GetProcAddress(module, "Dll_OwnModule"));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own(), module);
  EXPECT_NE(own(), GetModuleHandleA(NULL));
  FreeLibrary(module);
}

TEST(ModulesLoad, TheProgramIsTheNullModule) {
  HMODULE program = GetModuleHandleA(NULL);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(VeskCurrentModule(), program);
  HMODULE fromAddress = NULL;
  // With the FROM_ADDRESS flag the name parameter carries an address, here that of a function in
  // this program. UNCHANGED_REFCOUNT takes no reference, so no FreeLibrary is owed for
  // fromAddress.
  EXPECT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCSTR>(&ProgramFolder), &fromAddress));
  EXPECT_EQ(fromAddress, program);
  EXPECT_FALSE(FreeLibrary(program));
}

}  // namespace
