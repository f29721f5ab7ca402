/*
 * Turns a resource script into a list of binary resource records and the set of files it read.
 * CompileFile splits a script into tokens and runs Statement until they end; an included script
 * goes through CompileFile again, while other headers only add number symbols. The parsing methods
 * share one cursor, m_tokens and m_at, and each leaves it behind what it has read, so the order of
 * calls is the grammar. Bodies are written through a ByteWriter and stored by Add. The first error
 * throws a ScriptError that ends the whole compilation.
 */
#include "Compiler.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "ByteWriter.h"
#include "Lexer.h"
#include "PxbPacker.h"
#include "Symbols.h"

namespace rescomp {
namespace {

namespace fs = std::filesystem;

// These are the numbers Windows gives its predefined resource types. A resource of another type
// keeps typeId as it is and goes by typeName.
constexpr unsigned kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6,
                   kRtAccelerator = 9, kRtToolbar = 241;

// The bits are held in 64 bits so that 0x80000000 stays positive through the arithmetic;
// ByteWriter cuts them to 32. The caption value contains the border bit.
constexpr int64_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsPopup = 0x80000000,
                  kWsBorder = 0x00800000, kWsSysMenu = 0x00080000, kWsCaption = 0x00C00000, kWsGroup = 0x00020000,
                  kWsTabStop = 0x00010000, kDsSetFont = 0x40;

std::string Upper(std::string text) {
  // The cast matters for bytes above 0x7F, as toupper is undefined for negative values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as they are. An empty file is no error and gives an empty vector.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Script texts are UTF-8; the system's texts are code page 932.
std::string ToCp932(const std::string& utf8, const std::string& where) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // One UTF-8 byte never yields more than two bytes of code page 932, so this room suffices and a
  // failed conversion means text that is malformed or cannot be expressed.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(utf8.data());
  size_t srcLeft = utf8.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // The descriptor is closed before this check, so the throw leaves nothing open.
  if (r == static_cast<size_t>(-1)) throw ScriptError(where + ": text has no code page 932 form: " + utf8);
  // iconv lowers dstLeft by what it wrote: "abc" has a buffer of 10, leaves 7, and the result is
  // cut to 3.
  out.resize(out.size() - dstLeft);
  return out;
}

// A style value of the resource compiler: bits to set over the statement's
// default and bits that NOT takes away.
struct StyleValue {
  int64_t set = 0;
  int64_t cleared = 0;
  // Clearing comes last, so NOT wins over a default and over a bit set in the same statement.
  // Defaults of 0x50000000 with NOT 0x10000000 give 0x40000000.
  int64_t Over(int64_t defaults) const { return (defaults | set) & ~cleared; }
};

// Holds the state of one compilation: symbols and results build up across all included files,
// while the cursor, file name and folder belong to the file being read and are put back when it
// ends.
class ScriptCompiler {
 public:
  ScriptCompiler(std::vector<std::string> includeDirs) : m_includeDirs(std::move(includeDirs)) {}

  // The result is moved out, so an instance serves for one run.
  CompileResult Run(const std::string& path) {
    CompileFile(path);
    return std::move(m_result);
  }

 private:
  // ---- tokens -------------------------------------------------------------
  const Token& Peek() const { return (*m_tokens)[m_at]; }
  // The cursor stops at the last token and does not pass it, so Peek stays valid however often
  // Next is called at the end.
  Token Next() { return (*m_tokens)[m_at < m_tokens->size() - 1 ? m_at++ : m_at]; }
  // Only the token is converted, so the word passed in must be in upper case.
  bool IsName(const char* word) const { return Peek().kind == Token::Name && Upper(Peek().text) == word; }
  bool IsPunct(const char* p) const { return Peek().kind == Token::Punct && Peek().text == p; }
  bool Accept(const char* p) {
    if (!IsPunct(p)) return false;
    ++m_at;
    return true;
  }
  // Commas only separate and may be missing or doubled: "10 20", "10, 20" and "10,,20" read alike.
  void SkipCommas() {
    while (Accept(",")) {
    }
  }
  // The line is that of the token not yet read, so a check that should point at the faulty token
  // has to fail before consuming it.
  std::string Where() const { return m_file + ":" + std::to_string(Peek().line); }
  [[noreturn]] void Fail(const std::string& what) const { throw ScriptError(Where() + ": " + what); }

  bool AtBegin() const { return IsName("BEGIN") || IsPunct("{"); }
  // The end of the file counts as an end here so that loops over a body stop; ExpectEnd then
  // reports the missing END.
  bool AtEnd() const { return IsName("END") || IsPunct("}") || Peek().kind == Token::End; }
  void ExpectBegin() {
    if (!AtBegin()) Fail("BEGIN expected");
    ++m_at;
  }
  void ExpectEnd() {
    if (!IsName("END") && !IsPunct("}")) Fail("END expected");
    ++m_at;
  }

  std::string ExpectString() {
    if (Peek().kind != Token::String) Fail("text in quotes expected");
    return Next().text;
  }

  // ---- numbers --------------------------------------------------------------
  int64_t Primary() {
    if (Accept("(")) {
      int64_t v = Expression();
      if (!Accept(")")) Fail("')' expected");
      return v;
    }
    // A sign or ~ applies to one operand only, so -2+3 is 1 and not -5.
    if (Accept("-")) return -Primary();
    if (Accept("~")) return ~Primary();
    if (Accept("+")) return Primary();
    const Token& t = Peek();
    if (t.kind == Token::Number) return Next().number;
    if (t.kind == Token::Name) {
      if (auto v = m_symbols.Find(t.text)) {
        ++m_at;
        return *v;
      }
      Fail("unknown name " + t.text);
    }
    Fail("number expected");
  }

  // Operators have no precedence and apply from left to right: 1|2&4 is (1|2)&4, which is 0, where
  // C gives 1. A minus after a value always subtracts, so a negative field needs a comma before
  // it: "10 -5" is the single value 5.
  int64_t Expression() {
    int64_t v = Primary();
    for (;;) {
      if (Accept("|"))
        v |= Primary();
      else if (Accept("&"))
        v &= Primary();
      else if (Accept("+"))
        v += Primary();
      else if (IsPunct("-") && m_at + 1 < m_tokens->size()) {
        ++m_at;
        v -= Primary();
      } else
        return v;
    }
  }

  // Reads one field of a list and the commas behind it, so callers can read fields one after
  // another.
  int64_t Number() {
    int64_t v = Expression();
    SkipCommas();
    return v;
  }

  StyleValue Style() {
    StyleValue style;
    // Operands are read with Primary because Expression would swallow the bars, and NOT has to
    // reach exactly one operand.
    do {
      if (IsName("NOT")) {
        ++m_at;
        style.cleared |= Primary();
      } else {
        style.set |= Primary();
      }
    } while (Accept("|"));
    SkipCommas();
    return style;
  }

  // Tells whether an optional field is present without consuming it. A name counts only if it is
  // already defined, which keeps keywords such as BEGIN from being taken for numbers.
  bool AtNumber() const {
    const Token& t = Peek();
    return t.kind == Token::Number || IsPunct("(") || IsPunct("-") || IsPunct("~") ||
           (t.kind == Token::Name && m_symbols.Find(t.text).has_value());
  }

  // ---- files ----------------------------------------------------------------
  void CompileFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    m_result.inputs.insert(fs::absolute(path).lexically_normal().string());
    std::string source = text.str();
    auto tokens = Tokenize(source, path);
    // An included script runs inside a statement of the outer one, so the outer cursor and names
    // are saved here. m_tokens points at a local vector and has to be set back before this method
    // returns.
    auto* savedTokens = m_tokens;
    size_t savedAt = m_at;
    std::string savedFile = m_file, savedFolder = m_folder;
    m_tokens = &tokens;
    m_at = 0;
    m_file = path;
    // Includes and data files named in this script are looked up from its own folder.
    m_folder = fs::path(path).parent_path().string();
    while (Peek().kind != Token::End) Statement();
    m_tokens = savedTokens;
    m_at = savedAt;
    m_file = savedFile;
    m_folder = savedFolder;
  }

  std::string FindInclude(const std::string& name) const {
    // The folder of the current script comes first, then the include folders in the order given;
    // the first match wins.
    std::vector<std::string> folders{m_folder};
    folders.insert(folders.end(), m_includeDirs.begin(), m_includeDirs.end());
    for (const auto& folder : folders) {
      fs::path candidate = fs::path(folder) / name;
      if (fs::exists(candidate)) return candidate.string();
    }
    Fail("cannot find " + name);
  }

  std::string DataFile(const std::string& name) {
    // Unlike includes, data files are sought only beside the script that names them, or at an
    // absolute path.
    fs::path path = fs::path(name).is_absolute() ? fs::path(name) : fs::path(m_folder) / name;
    if (!fs::exists(path)) Fail("cannot find " + path.string());
    std::string full = fs::absolute(path).lexically_normal().string();
    m_result.inputs.insert(full);
    return full;
  }

  // A header's "#define NAME value" lines whose value is a number
  // expression; everything else in it is passed over.
  void ReadDefines(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail("cannot read " + path);
    m_result.inputs.insert(fs::absolute(path).lexically_normal().string());
    std::string line;
    while (std::getline(in, line)) {
      size_t hash = line.find_first_not_of(" \t");
      if (hash == std::string::npos || line[hash] != '#') continue;
      // The cursor, m_file and m_folder stay those of the including script, so a header's own
      // includes are looked up from that script's folder and errors carry its position.
      Directive(line.substr(hash), /*fromHeader=*/true);
    }
  }

  void Directive(const std::string& line, bool fromHeader) {
    // Dropping the # and reading by words also accepts blanks after it, as in "#  define".
    std::istringstream words(line.substr(1));
    std::string word;
    words >> word;
    if (word == "include") {
      std::string rest;
      std::getline(words, rest);
      // The name lies between the first opening and the last closing mark. For the rest ' "res.h"'
      // these are at 1 and 7, which leaves five characters, res.h.
      size_t open = rest.find_first_of("\"<");
      size_t close = rest.find_last_of("\">");
      if (open == std::string::npos || close <= open) Fail("#include needs a file name");
      std::string name = rest.substr(open + 1, close - open - 1);
      std::string path = FindInclude(name);
      if (fs::path(path).extension() == ".rc" || fs::path(path).extension() == ".vrc")
        CompileFile(path);
      else
        ReadDefines(path);
    } else if (word == "define") {
      std::string name, rest;
      words >> name;
      std::getline(words, rest);
      // A macro with parameters has no single number as its value and is passed over, in scripts
      // as well as in headers.
      if (name.empty() || name.find('(') != std::string::npos) return;
      DefineFrom(name, rest, fromHeader);
    }
    // #pragma, #if and the rest change nothing here.
  }

  void DefineFrom(const std::string& name, const std::string& value, bool fromHeader) {
    try {
      // The value is parsed by Expression over its own tokens, with the cursor lent to them
      // meanwhile. It is worked out at once, so names used in it must be defined already and later
      // changes to them have no effect.
      auto tokens = Tokenize(value, m_file);
      auto* saved = m_tokens;
      size_t savedAt = m_at;
      m_tokens = &tokens;
      m_at = 0;
      std::optional<int64_t> v;
      try {
        if (Peek().kind != Token::End) v = Expression();
        // Tokens left over mean that the text is not purely a number expression, so "10 foo"
        // defines nothing.
        if (Peek().kind != Token::End) v.reset();
      } catch (const ScriptError&) {
        // The error is held back so that the cursor is restored first; Fail below reads the line
        // from it, and the local tokens are about to go.
        v.reset();
      }
      m_tokens = saved;
      m_at = savedAt;
      if (v)
        m_symbols.Define(name, *v);
      else if (!fromHeader)
        Fail("#define " + name + " needs a number");
    } catch (const ScriptError&) {
      // Headers are full of defines meant for C code, so one that does not parse is skipped there,
      // while in a script it is an error.
      if (!fromHeader) throw;
    }
  }

  // ---- statements -------------------------------------------------------------
  void Statement() {
    if (Peek().kind == Token::Directive) {
      Directive(Next().text, false);
      return;
    }
    // STRINGTABLE and LANGUAGE start with their keyword and have no id in front, so they are
    // tested before Identify would take the word for a resource name.
    if (IsName("STRINGTABLE")) {
      ++m_at;
      SkipOptions();
      StringTable();
      return;
    }
    if (IsName("LANGUAGE")) {
      ++m_at;
      // The language and sublanguage are read to get past them and are not stored.
      Number();
      Number();
      return;
    }
    Resource res;
    Identify(res);
    if (Peek().kind != Token::Name && Peek().kind != Token::String) Fail("resource type expected");
    std::string type = Upper(Next().text);
    if (type.empty() || !std::all_of(type.begin(), type.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
      Fail("a resource type name is letters, digits and '_'");
    SkipOptions();
    if (type == "BITMAP") {
      res.typeId = kRtBitmap;
      res.data = BitmapData(DataFile(ExpectString()));
    } else if (type == "CURSOR") {
      res.typeId = kRtCursor;
      res.data = ReadFile(DataFile(ExpectString()));
    } else if (type == "ICON") {
      res.typeId = kRtIcon;
      res.data = ReadFile(DataFile(ExpectString()));
    } else if (type == "DIALOG" || type == "DIALOGEX") {
      res.typeId = kRtDialog;
      res.data = Dialog();
    } else if (type == "MENU") {
      res.typeId = kRtMenu;
      res.data = Menu();
    } else if (type == "ACCELERATORS") {
      res.typeId = kRtAccelerator;
      res.data = Accelerators();
    } else if (type == "TOOLBAR") {
      res.typeId = kRtToolbar;
      res.data = Toolbar();
    } else {
      // Any other type is kept by its name in upper case, with its data from a file. Only FRD may
      // also have its body written out in the script.
      res.typeName = type;
      if (Peek().kind == Token::String)
        res.data = CustomFile(type, DataFile(ExpectString()));
      else if (type == "FRD")
        res.data = FrameLayout();
      else
        Fail("file name expected for a resource of type " + type);
    }
    Add(std::move(res));
  }

  void Add(Resource res) {
    // Two resources clash only if type and name or id all agree. Each string is a resource of its
    // own, so a repeated string id is caught here too.
    for (const auto& other : m_result.resources)
      if (other.typeId == res.typeId && other.typeName == res.typeName && other.id == res.id &&
          other.name == res.name)
        Fail("resource defined twice");
    m_result.resources.push_back(std::move(res));
  }

  // A number, a defined name, or a new name that names the resource.
  void Identify(Resource& res) {
    if (AtNumber()) {
      // The conversion to unsigned makes a small negative id huge, so -1 becomes 4294967295 and
      // fails the range check below.
      res.id = static_cast<unsigned>(Expression());
      if (res.id == 0 || res.id > 0xFFFF) Fail("resource id must lie in 1 to 65535");
    } else if (Peek().kind == Token::Name) {
      // Names are stored in upper case so that spellings that differ only in case are the same
      // resource.
      res.name = Upper(Next().text);
    } else {
      Fail("resource id expected");
    }
  }

  void SkipOptions() {
    static const char* const kOptions[] = {"DISCARDABLE", "MOVEABLE", "PURE", "IMPURE", "PRELOAD",
                                           "LOADONCALL", "FIXED", "SHARED", "NONSHARED"};
    // These memory options carry no meaning here; any number of them may stand between the type
    // and its data.
    while (Peek().kind == Token::Name &&
           std::any_of(std::begin(kOptions), std::end(kOptions), [this](const char* o) { return IsName(o); }))
      ++m_at;
  }

  // ---- resource kinds ---------------------------------------------------------
  // Windows keeps a bitmap resource without the file's 14-byte header.
  std::vector<uint8_t> BitmapData(const std::string& path) {
    auto bytes = ReadFile(path);
    // The size is tested first, so that the two signature bytes and the 14-byte cut below stay
    // inside the data.
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') Fail(path + " is not a BMP file");
    return std::vector<uint8_t>(bytes.begin() + 14, bytes.end());
  }

  std::vector<uint8_t> CustomFile(const std::string& type, const std::string& path) {
    // A file with the extension .pxb is taken as packed already and copied unchanged; any other is
    // treated as an image and packed here.
    if (type == "PXB" && fs::path(path).extension() != ".pxb") {
      std::string error;
      auto packed = PackPxbFromImageFile(path, error);
      if (!packed) Fail(error);
      return *packed;
    }
    return ReadFile(path);
  }

  void StringTable() {
    ExpectBegin();
    while (!AtEnd()) {
      Resource res;
      // Each string becomes one resource under its own id, not a block of sixteen strings as in
      // Windows' own format.
      res.typeId = kRtString;
      int64_t id = Number();
      if (id < 0 || id > 0xFFFF) Fail("string id must lie in 0 to 65535");
      res.id = static_cast<unsigned>(id);
      ByteWriter data;
      data.Text(ToCp932(ExpectString(), Where()));
      res.data = data.Take();
      Add(std::move(res));
    }
    ExpectEnd();
  }

  std::vector<uint8_t> Dialog() {
    // The initializers run from left to right, each complete before the next, so the four fields
    // are read in the script's order.
    int64_t x = Number(), y = Number(), cx = Number(), cy = Number();
    if (AtNumber()) Number();  // help id of DIALOGEX
    // Being optional, it tells a written style of 0 from no STYLE line at all; only the latter
    // gets the defaults.
    std::optional<int64_t> style;
    int64_t exStyle = 0, fontSize = 0, fontWeight = 0, fontItalic = 0, fontCharset = 1;
    std::string caption, fontName, menu, className;
    while (!AtBegin()) {
      if (Peek().kind == Token::End) Fail("BEGIN expected");
      std::string word = Upper(Next().text);
      if (word == "STYLE") {
        style = Style().Over(0);
      } else if (word == "EXSTYLE") {
        exStyle = Style().Over(0);
      } else if (word == "CAPTION") {
        caption = ToCp932(ExpectString(), Where());
      } else if (word == "FONT") {
        fontSize = Number();
        fontName = ToCp932(ExpectString(), Where());
        SkipCommas();
        // The last three font fields may be missing from the right; those not given keep the
        // values set above.
        if (AtNumber()) fontWeight = Number();
        if (AtNumber()) fontItalic = Number();
        if (AtNumber()) fontCharset = Number();
      } else if (word == "MENU") {
        // A menu given by number is written as text, 101 as "#101"; a name goes to upper case to
        // match what Identify stores.
        menu = AtNumber() ? "#" + std::to_string(Number()) : Upper(Next().text);
      } else if (word == "CLASS") {
        className = ToCp932(ExpectString(), Where());
      } else if (word == "LANGUAGE") {
        Number();
        Number();
      } else if (word == "VERSION" || word == "CHARACTERISTICS") {
        Number();
      } else {
        Fail("unknown dialog option " + word);
      }
    }
    // The resource compiler's defaults: a pop-up with border and system
    // menu; CAPTION adds the caption, FONT adds DS_SETFONT.
    int64_t finalStyle = style.value_or(kWsPopup | kWsBorder | kWsSysMenu);
    // An empty caption text counts as none and does not add the caption bits.
    if (!caption.empty()) finalStyle |= kWsCaption;
    if (!fontName.empty()) finalStyle |= kDsSetFont;

    ByteWriter out;
    out.Int32(finalStyle);
    out.Int32(exStyle);
    out.Int32(x);
    out.Int32(y);
    out.Int32(cx);
    out.Int32(cy);
    out.Int32(fontSize);
    out.Int32(fontWeight);
    out.Int32(fontItalic);
    out.Int32(fontCharset);
    out.Text(caption);
    out.Text(fontName);
    out.Text(menu);
    out.Text(className);
    // The number of controls is known only after the body is read, so four bytes are reserved here
    // and filled in at the end.
    size_t countAt = out.Size();
    out.Int32(0);
    int count = 0;
    ExpectBegin();
    while (!AtEnd()) {
      Control(out);
      ++count;
    }
    ExpectEnd();
    out.PatchInt32(countAt, count);
    return out.Take();
  }

  // One control line: the generic CONTROL form or one of the resource
  // compiler's short forms with their default class and style.
  void Control(ByteWriter& out) {
    struct ShortForm {
      const char* word;
      const char* className;
      int64_t style;
      bool hasText;
    };
    // hasText tells whether the statement starts with a text; for EDITTEXT, COMBOBOX and LISTBOX
    // the id comes first. The styles here are added to child and visible.
    static const ShortForm kForms[] = {
        {"LTEXT", "Static", 0x0 | kWsGroup, true},
        {"CTEXT", "Static", 0x1 | kWsGroup, true},
        {"RTEXT", "Static", 0x2 | kWsGroup, true},
        {"PUSHBUTTON", "Button", 0x0 | kWsTabStop, true},
        {"DEFPUSHBUTTON", "Button", 0x1 | kWsTabStop, true},
        {"CHECKBOX", "Button", 0x2 | kWsTabStop, true},
        {"AUTOCHECKBOX", "Button", 0x3 | kWsTabStop, true},
        {"RADIOBUTTON", "Button", 0x4, true},
        {"AUTORADIOBUTTON", "Button", 0x9, true},
        {"GROUPBOX", "Button", 0x7, true},
        {"EDITTEXT", "Edit", 0x0 | kWsBorder | kWsTabStop, false},
        {"COMBOBOX", "ComboBox", 0x1 | kWsTabStop, false},
        {"LISTBOX", "ListBox", 0x1 | kWsBorder, false},
    };
    std::string word = Upper(Next().text);
    std::string text, className;
    int64_t id, x, y, cx, cy, style, exStyle = 0;
    // The generic form puts class and style before the position, the short forms put an optional
    // style after it. Both end in the same record.
    if (word == "CONTROL") {
      text = ControlText();
      id = Number();
      className = ToCp932(ExpectString(), Where());
      SkipCommas();
      // Child and visible are defaults that the script can take away: NOT with the visible bit
      // makes a hidden control.
      style = Style().Over(kWsChild | kWsVisible);
      x = Number();
      y = Number();
      cx = Number();
      cy = Number();
      if (AtNumber() || IsName("NOT")) exStyle = Style().Over(0);
    } else {
      auto form = std::find_if(std::begin(kForms), std::end(kForms), [&](const ShortForm& f) { return word == f.word; });
      if (form == std::end(kForms)) Fail("unknown control statement " + word);
      if (form->hasText) text = ControlText();
      className = form->className;
      id = Number();
      x = Number();
      y = Number();
      cx = Number();
      cy = Number();
      style = kWsChild | kWsVisible | form->style;
      // NOT has to be tested by name because AtNumber does not recognize it. A PUSHBUTTON starts
      // at 0x50010000, and NOT with the tab stop bit leaves 0x50000000.
      if (AtNumber() || IsName("NOT")) style = Style().Over(style);
      if (AtNumber() || IsName("NOT")) exStyle = Style().Over(0);
    }
    out.Int32(id);
    out.Text(className);
    out.Text(text);
    out.Int32(style);
    out.Int32(exStyle);
    out.Int32(x);
    out.Int32(y);
    out.Int32(cx);
    out.Int32(cy);
  }

  // A control's text, or "#n" when the control names a resource by number.
  std::string ControlText() {
    // The number goes through Expression, so a defined name works too: one that stands for 101
    // gives "#101".
    std::string text = Peek().kind == Token::String ? ToCp932(Next().text, Where()) : "#" + std::to_string(Expression());
    SkipCommas();
    return text;
  }

  std::vector<uint8_t> Menu() {
    ByteWriter out;
    MenuItems(out);
    return out.Take();
  }

  // Items of one menu level; the last one carries MF_END.
  void MenuItems(ByteWriter& out) {
    constexpr int64_t kMfGrayed = 0x1, kMfDisabled = 0x2, kMfChecked = 0x8, kMfPopup = 0x10,
                      kMfMenuBarBreak = 0x20, kMfMenuBreak = 0x40, kMfEnd = 0x80, kMfSeparator = 0x800,
                      kMfHelp = 0x4000;
    ExpectBegin();
    // Remembers where the flags of this level's latest item lie, since only the closing END shows
    // which item is last. Nested levels write to the same buffer, so the offset cannot be worked
    // out from its end.
    size_t lastFlagsAt = SIZE_MAX;
    int64_t lastFlags = 0;
    while (!AtEnd()) {
      std::string word = Upper(Next().text);
      int64_t flags = 0, id = 0;
      std::string text;
      bool popup = false;
      if (word == "MENUITEM" && IsName("SEPARATOR")) {
        ++m_at;
        flags = kMfSeparator;
      } else if (word == "MENUITEM" || word == "POPUP") {
        popup = word == "POPUP";
        text = ToCp932(ExpectString(), Where());
        SkipCommas();
        // A popup has no id in the script; its record keeps the field with 0, so all items have
        // the same layout.
        if (!popup) id = Number();
        for (;;) {
          if (IsName("GRAYED")) flags |= kMfGrayed;
          else if (IsName("INACTIVE")) flags |= kMfDisabled;
          else if (IsName("CHECKED")) flags |= kMfChecked;
          else if (IsName("MENUBARBREAK")) flags |= kMfMenuBarBreak;
          else if (IsName("MENUBREAK")) flags |= kMfMenuBreak;
          else if (IsName("HELP")) flags |= kMfHelp;
          else break;
          ++m_at;
          SkipCommas();
        }
        if (popup) flags |= kMfPopup;
      } else {
        Fail("MENUITEM or POPUP expected");
      }
      lastFlagsAt = out.Size();
      lastFlags = flags;
      out.Int32(flags);
      out.Int32(id);
      out.Text(text);
      // The items of a popup follow its record directly and close with their own end mark, so no
      // count is stored.
      if (popup) MenuItems(out);
    }
    ExpectEnd();
    // With no item there is nothing to carry the end mark, so an empty menu or popup is refused.
    if (lastFlagsAt == SIZE_MAX) Fail("a menu needs at least one item");
    // A popup that comes last at its level changes from 0x10 to 0x90.
    out.PatchInt32(lastFlagsAt, lastFlags | kMfEnd);
  }

  std::vector<uint8_t> Accelerators() {
    constexpr int64_t kFVirtKey = 0x1, kFNoInvert = 0x2, kFShift = 0x4, kFControl = 0x8, kFAlt = 0x10;
    ByteWriter out;
    ExpectBegin();
    while (!AtEnd()) {
      int64_t key;
      if (Peek().kind == Token::String) {
        std::string k = Next().text;
        SkipCommas();
        // A caret and a letter give the control character: ^C is 67 - 64 = 3. A single character
        // stands for its own code, case included.
        if (k.size() == 2 && k[0] == '^')
          key = std::toupper(static_cast<unsigned char>(k[1])) - '@';
        else if (k.size() == 1)
          key = static_cast<unsigned char>(k[0]);
        else
          Fail("an accelerator key is one character or ^ and a letter");
      } else {
        key = Number();
      }
      int64_t command = Number();
      int64_t flags = 0;
      for (;;) {
        if (IsName("VIRTKEY")) flags |= kFVirtKey;
        else if (IsName("ASCII")) flags &= ~kFVirtKey;
        else if (IsName("NOINVERT")) flags |= kFNoInvert;
        else if (IsName("SHIFT")) flags |= kFShift;
        else if (IsName("CONTROL")) flags |= kFControl;
        else if (IsName("ALT")) flags |= kFAlt;
        else break;
        ++m_at;
        SkipCommas();
      }
      out.Int32(flags);
      out.Int32(key);
      out.Int32(command);
    }
    ExpectEnd();
    return out.Take();
  }

  std::vector<uint8_t> Toolbar() {
    int64_t width = Number(), height = Number();
    std::vector<int64_t> ids;
    ExpectBegin();
    while (!AtEnd()) {
      if (IsName("SEPARATOR")) {
        ++m_at;
        // A separator is stored as id 0, which keeps its place among the buttons and counts in the
        // total written below.
        ids.push_back(0);
      } else if (IsName("BUTTON")) {
        ++m_at;
        ids.push_back(Number());
      } else {
        Fail("BUTTON or SEPARATOR expected");
      }
    }
    ExpectEnd();
    ByteWriter out;
    out.Int32(1);
    out.Int32(width);
    out.Int32(height);
    out.Int32(static_cast<int64_t>(ids.size()));
    for (int64_t id : ids) out.Int32(id);
    return out.Take();
  }

  // FRD count, design width, design height BEGIN index, x, y, w, h ... END:
  // the system's "FRD" layout record; slots not listed stay zero.
  std::vector<uint8_t> FrameLayout() {
    // A record is 16 bytes of rectangle and 24 of zeros, the trailer 8 bytes of design size and 92
    // of zeros.
    constexpr size_t kRecordSize = 40, kTrailerSize = 100;
    int64_t count = Number(), width = Number(), height = Number();
    // The limit is checked before the count sizes the vector, so a negative or huge number cannot
    // ask for memory.
    if (count < 0 || count > 4096) Fail("FRD record count out of range");
    std::vector<std::array<int64_t, 4>> rects(static_cast<size_t>(count), {0, 0, 0, 0});
    ExpectBegin();
    while (!AtEnd()) {
      int64_t index = Number();
      if (index < 0 || index >= count) Fail("FRD index " + std::to_string(index) + " outside the record count");
      // Entries may come in any order, and one that repeats an index replaces the earlier
      // rectangle.
      for (auto& v : rects[static_cast<size_t>(index)]) v = Number();
    }
    ExpectEnd();
    ByteWriter out;
    // The text and its NUL take 6 bytes and the next field 2, so the counts start at offset 8 and
    // the records at 20. With two records the size field is 80 and the whole 200 bytes.
    out.Text("FRAME");
    out.Int16(105);
    out.Int32(count);
    out.Int32(count * static_cast<int64_t>(kRecordSize));
    out.Int32(kTrailerSize);
    for (const auto& r : rects) {
      for (int64_t v : r) out.Int32(v);
      out.Zeros(kRecordSize - 16);
    }
    out.Int32(width);
    out.Int32(height);
    out.Zeros(kTrailerSize - 8);
    return out.Take();
  }

  std::vector<std::string> m_includeDirs;
  Symbols m_symbols;
  CompileResult m_result;
  // Points at a vector owned by the CompileFile or DefineFrom call now running; it is null until
  // the first file is opened, so Peek and Fail need one open.
  const std::vector<Token>* m_tokens = nullptr;
  size_t m_at = 0;
  std::string m_file;
  // Empty for a script given without a folder, in which case names resolve against the current
  // directory.
  std::string m_folder;
};

}  // namespace

CompileResult CompileScript(const std::string& scriptPath, const std::vector<std::string>& includeDirs) {
  // A new compiler for each call means that no symbols or results carry over from one script to
  // the next.
  return ScriptCompiler(includeDirs).Run(scriptPath);
}

}  // namespace rescomp
