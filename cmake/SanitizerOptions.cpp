// Options of the sanitizer runtimes, built into the program and every test
// program of the sanitizer build (vesk_sanitizer_options). They live in the
// programs rather than in an environment so that a program run by hand, or
// started by a test, reports as it does under ctest: leaks of libraries that
// are not ours are suppressed, and an undefined-behaviour finding ends the
// program with its stack.
//
// The address sanitizer's watch of __tls_get_addr is off: it guesses where a
// library's dynamic thread-local block begins from the bytes in front of it,
// and when the C library's block lands 16 bytes past a page in the
// sanitizer's own heap it reads the heap's chunk header as the block's range,
// and the leak scan at exit crashes on it ("Tracer caught signal 11"), in
// whichever test the libraries' layout happens to put there. Without the
// watch the blocks still count as roots: the leak scan takes every block the
// dynamic linker allocated as reachable and scans it.

#ifndef VESK_SANITIZER_SUPPRESSIONS
#error "VESK_SANITIZER_SUPPRESSIONS names the leak suppression file"
#endif

#define VESK_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

VESK_SANITIZER_HOOK const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

VESK_SANITIZER_HOOK const char* __lsan_default_options() {
  return "suppressions=" VESK_SANITIZER_SUPPRESSIONS ":print_suppressions=0";
}

VESK_SANITIZER_HOOK const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
