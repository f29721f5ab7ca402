#!/usr/bin/env python3
"""Mutation testing by hand: one-line faults, one build and one test run each.

Each mutant is one small fault put into one line of a C/C++ file: a comparison
turned or shifted by one, a `+ 1`/`- 1` dropped, flipped or added, a condition
negated or dropped, a call, an assignment or a `return` removed, a constant
changed, two arguments swapped. Faults written by hand come as unified diffs
(--patch), one mutant per hunk. For each mutant the tool writes the file,
builds, runs the chosen tests with a timeout and restores the file, whatever
happens (also on Ctrl+C). A mutant the tests fail on is caught; one they pass
is a survivor: a missing test, or a fault that cannot change behaviour.

Usage examples (from the source tree's top, after a build in build/):

  # What would be tried, without building anything
  tools/mutate.py --list shell/DTUndo.cpp

  # Undo's faults against the shell suite's undo tests, built target only
  tools/mutate.py shell/DTUndo.cpp --target shell_tests --tests 'Undo'

  # The C/C++ lines changed since main, a sample of 40, every shell test
  tools/mutate.py --base main --changed-lines --target shell_tests \\
      --tests '^(Undo|DocumentSave)' --sample 40 --seed 1

  # A faster runner than ctest: the test program itself, filtered
  tools/mutate.py platform/src/files_replace.cpp --target platform_tests \\
      --command 'build/bin/platform_tests --gtest_filter=FileReplacement*'

  # Input code: the journeys too, after the tests pass
  tools/mutate.py app/MainFrame.cpp --target Vesk --tests MainFrame --e2e --e2e-only input

  # Again, only the mutants numbered 4 and 17 of the list (after new tests)
  tools/mutate.py shell/DTUndo.cpp --tests Undo --ids 4,17

  # Faults written by hand: a unified diff, one mutant per hunk
  tools/mutate.py --patch faults.diff --target shell_tests --tests Undo

The score is caught / (caught + survived); a timeout counts as caught and is
listed; a mutant that does not build counts apart ("not built"). The tool
first builds and runs the tests unmutated: they must pass.
"""

from __future__ import annotations

import argparse
import dataclasses
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl")
KINDS = ("cmp-turn", "cmp-shift", "off-by-one", "negate", "drop-cond", "drop-call",
         "drop-assign", "drop-return", "constant", "swap-args")
HAND = "hand"  # the kind of a fault written by hand (--patch)
KEYWORDS = {"if", "while", "for", "switch", "return", "sizeof", "alignof", "decltype",
            "catch", "throw", "new", "delete", "case", "else", "do", "goto", "break",
            "continue", "using", "typedef", "static_assert", "co_return", "co_await",
            "co_yield", "defined", "noexcept", "operator", "template", "typename"}
TURN = {"<": ">=", "<=": ">", ">": "<=", ">=": "<", "==": "!=", "!=": "=="}
SHIFT = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}
# A statement begins on a line whose previous code line ended with one of these.
STATEMENT_ENDS = (";", "{", "}", ":", ")", "else")
DEFAULT_RESULTS = {"{}", "0", "false", "FALSE", "nullptr", "NULL", "std::nullopt", "0.0", "0.0f", "0.f"}


@dataclasses.dataclass
class Mutant:
    ident: int
    path: str      # as given, relative to the source tree's top
    line: int      # 1-based
    kind: str
    before: str    # the whole line, unchanged (a hand fault: its lines, joined by newlines)
    after: str     # the whole line, mutated (a hand fault: the lines that replace them)
    span: int = 1  # how many lines `before` takes in the file
    note: str = ""  # a hand fault's words: the text behind its hunk header

    def describe(self) -> str:
        if self.kind == HAND:
            return f"{self.path}:{self.line}  {self.kind}  {self.note or _changed_line(self)}"
        return f"{self.path}:{self.line}  {self.kind}  {self.before.strip()}  ->  {self.after.strip()}"


def _changed_line(m: "Mutant") -> str:
    """The first line a hand fault changes, before -> after."""
    old, new = m.before.split("\n"), m.after.split("\n")
    for k in range(max(len(old), len(new))):
        a = old[k] if k < len(old) else ""
        b = new[k] if k < len(new) else ""
        if a != b:
            return f"{a.strip()}  ->  {b.strip()}"
    return "(no change)"


# ---------------------------------------------------------------------------
# Reading the source: what is code, and at which scope
# ---------------------------------------------------------------------------

def mask_source(text: str) -> str:
    """The text with comments blanked and literals emptied (quotes kept).

    Positions and line breaks stay where they were, so a match found in the
    mask is edited at the same place in the real line.
    """
    out = list(text)
    i, n = 0, len(text)

    def blank(a: int, b: int) -> None:
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif c == "R" and text.startswith('"', i + 1) and not _word_char(text, i - 1):
            m = re.match(r'R"([^()\\\s]{0,16})\(', text[i:])
            if not m:
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            end = n if end < 0 else end + len(m.group(1)) + 2
            blank(i + 2, end - 1)
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum() and _in_number(text, i):
                i += 1  # a digit separator: 1'000
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, min(j, n))
            i = j + 1
        else:
            i += 1
    return "".join(out)


def _word_char(text: str, i: int) -> bool:
    return 0 <= i < len(text) and (text[i].isalnum() or text[i] == "_")


def _in_number(text: str, i: int) -> bool:
    j = i - 1
    while j >= 0 and (text[j].isalnum() or text[j] in "_'"):
        j -= 1
    return text[j + 1].isdigit()


def preprocessor_lines(masked_lines: list[str]) -> set[int]:
    """0-based indexes of preprocessor lines, continuation lines included."""
    skip: set[int] = set()
    carrying = False
    for k, line in enumerate(masked_lines):
        if carrying or line.lstrip().startswith("#"):
            skip.add(k)
            carrying = line.rstrip().endswith("\\")
    return skip


def scopes(masked_lines: list[str], skip: set[int]) -> list[list[str]]:
    """Per line, per character: 'code' inside a function body, 'data' inside an
    initializer list, 'decl' at namespace or class scope."""
    stack: list[str] = []
    head = ""  # code since the last ; { or }
    result: list[list[str]] = []
    for k, line in enumerate(masked_lines):
        kinds = []
        for ch in line:
            if k in skip:
                kinds.append("decl")
                continue
            if ch == "{":
                stack.append(_brace_kind(head, stack))
                head = ""
            elif ch == "}":
                if stack:
                    stack.pop()
                head = ""
            elif ch == ";":
                head = ""
            else:
                head += ch
            kinds.append(stack[-1] if stack else "decl")
        if k not in skip:
            head += "\n"
        result.append(kinds)
    return result


def _brace_kind(head: str, stack: list[str]) -> str:
    if "code" in stack:
        return "data" if head.strip().endswith("=") or stack[-1] == "data" else "code"
    if stack and stack[-1] == "data":
        return "data"
    h = " ".join(head.split())
    if re.search(r"\b(namespace|extern\s*\"C\")\b", h) or h.startswith("extern"):
        return "decl"
    if re.search(r"=\s*$", h) or re.search(r"\b(enum)\b", h):
        return "data"
    if re.search(r"\b(class|struct|union)\b", h) and not h.endswith(")") and "(" not in h:
        return "decl"
    if not h:
        return "data"  # a nested brace in a table
    return "code"


# ---------------------------------------------------------------------------
# Making mutants
# ---------------------------------------------------------------------------

def make_mutants(path: str, text: str, wanted_lines: set[int] | None,
                 kinds: set[str]) -> list[Mutant]:
    """Every mutant of one file, in line order (idents assigned later)."""
    lines = text.split("\n")
    masked = mask_source(text).split("\n")
    skip = preprocessor_lines(masked)
    scope = scopes(masked, skip)
    prev_end = ";"
    found: list[Mutant] = []
    for k, (line, code) in enumerate(zip(lines, masked)):
        if k in skip:
            continue
        starts_statement = prev_end.endswith(STATEMENT_ENDS)
        if code.strip():
            prev_end = code.rstrip()
        if wanted_lines is not None and k + 1 not in wanted_lines:
            continue
        for kind, after in line_mutants(line, code, scope[k], starts_statement):
            if kind in kinds and after != line:
                found.append(Mutant(0, path, k + 1, kind, line, after))
    return found


def line_mutants(line: str, code: str, scope: list[str], starts_statement: bool):
    """(kind, mutated line) pairs for one line."""
    def in_code(pos: int) -> bool:
        return 0 <= pos < len(scope) and scope[pos] == "code"

    def edit(a: int, b: int, new: str) -> str:
        return line[:a] + new + line[b:]

    out: list[tuple[str, str]] = []
    if re.search(r"\b(operator|template)\b", code):
        return out
    # Comparisons: spaced on both sides, so template brackets, << and -> are left alone.
    for m in re.finditer(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)", code):
        if not in_code(m.start()):
            continue
        op = m.group(1)
        out.append(("cmp-turn", edit(m.start(), m.end(), TURN[op])))
        if op in SHIFT:
            out.append(("cmp-shift", edit(m.start(), m.end(), SHIFT[op])))
    # + 1 / - 1: dropped and flipped.
    for m in re.finditer(r"\s([+-])\s1(?![\w.])", code):
        if not in_code(m.start()):
            continue
        out.append(("off-by-one", edit(m.start(), m.end(), "")))
        flip = "-" if m.group(1) == "+" else "+"
        out.append(("off-by-one", edit(m.start(1), m.end(1), flip)))
    # + 1 added to a subscript that is a plain name: a[i] -> a[i + 1].
    if not _looks_like_declaration(code):
        for m in re.finditer(r"(?<=[\w\]\)])\[\s*([A-Za-z_]\w*)\s*\]", code):
            if in_code(m.start()):
                out.append(("off-by-one", edit(m.start(1), m.end(1), m.group(1) + " + 1")))
    out += _condition_mutants(line, code, in_code, edit)
    out += _statement_mutants(line, code, in_code, starts_statement)
    out += _constant_mutants(line, code, scope, edit)
    out += _swap_mutants(line, code, in_code, edit)
    return out


def _condition_mutants(line, code, in_code, edit):
    out = []
    for m in re.finditer(r"\b(if|while)\s*\(", code):
        if not in_code(m.start()) or re.match(r"\s*constexpr", code[m.end(1):]):
            continue
        close = _matching(code, m.end() - 1)
        if close is None:
            continue
        cond = line[m.end():close]
        if _declares_in(code[m.end():close]):
            continue  # if (T* p = ...): the negation would not build
        out.append(("negate", edit(m.end(), close, f"!({cond})")))
        compound = re.search(r"&&|\|\|", code[m.end():close])
        if m.group(1) == "if" and not compound:
            out.append(("drop-cond", edit(m.end(), close, "true")))
    # && / || operand dropped, either side.
    for m in re.finditer(r"&&|\|\|", code):
        if not in_code(m.start()):
            continue
        left = _operand_start(code, m.start())
        right = _operand_end(code, m.end())
        if left is None or right is None:
            continue
        left_operand = line[left:m.start()].strip()
        right_operand = line[m.end():right].strip()
        out.append(("drop-cond", line[:left] + right_operand + line[right:]))
        out.append(("drop-cond", line[:left] + left_operand + line[right:]))
    return out


def _statement_mutants(line, code, in_code, starts_statement):
    """Whole statements removed: a call, an assignment, a return."""
    out = []
    for start, end in _statements(code, starts_statement):
        if not in_code(start):
            continue
        text = code[start:end].strip()
        rest = line[end:]
        nothing = line[:start] + "(void)0;" + rest
        word = re.match(r"[A-Za-z_]\w*", text)
        word = word.group(0) if word else ""
        if word == "return":
            value = text[len("return"):-1].strip()
            if not value:
                out.append(("drop-return", nothing))
            elif value not in DEFAULT_RESULTS:
                out.append(("drop-return", line[:start] + "return {};" + rest))
            continue
        if word in KEYWORDS:
            continue
        depth0 = _depth_zero(text)
        assign = re.search(r"(?<![=!<>+\-*/%&|^])(=|\+=|-=|\*=|/=|%=|\|=|&=|\^=|<<=|>>=)(?!=)", depth0)
        if assign:
            lhs = depth0[:assign.start()].strip()
            if lhs and not _declares(lhs):
                out.append(("drop-assign", nothing))
        elif text.endswith(");") and "(" in text:
            callee = text[:text.index("(")]
            if re.fullmatch(r"[\w:.\->\[\]*\s]+", callee) and not re.search(r"\w\s+\w", callee):
                out.append(("drop-call", nothing))
    return out


def _statements(code: str, starts_statement: bool) -> list[tuple[int, int]]:
    """(first character, one past the ';') of each whole statement on the line:
    after a statement's start, a label, `else`, a brace or a control's `)`."""
    spans: list[tuple[int, int]] = []
    start = _skip_space(code, 0) if starts_statement else None
    depth, control = 0, False
    i = 0
    while i < len(code):
        ch = code[i]
        head = code[start:i].strip() if start is not None else None
        if ch in "([":
            if depth == 0 and head in ("if", "while", "for", "switch", "else if", "catch"):
                control = True
            depth += 1
        elif ch in ")]":
            depth -= 1
            if depth == 0 and control:
                control, start = False, _skip_space(code, i + 1)
        elif depth == 0 and ch in "{}":
            start = _skip_space(code, i + 1)
        elif depth == 0 and ch == ";" and start is not None:
            spans.append((start, i + 1))
            start = _skip_space(code, i + 1)
        elif depth == 0 and ch == ":" and head is not None and not code.startswith("::", i) \
                and code[i - 1] != ":" and re.fullmatch(r"(case\b.*|default|[A-Za-z_]\w*)", head):
            start = _skip_space(code, i + 1)
        elif depth == 0 and head == "" and re.match(r"(else|do)\b", code[i:]) \
                and not re.match(r"else\s+if\b", code[i:]):
            start = _skip_space(code, i + 4 if code.startswith("else", i) else i + 2)
            i = start
            continue
        i += 1
    return [(a, b) for a, b in spans if b > a + 1]


def _constant_mutants(line, code, scope, edit):
    out = []
    declaration = _looks_like_declaration(code)
    eq = code.find("=")
    for m in re.finditer(r"(?<![\w.'])(\d+)([uUlL]*)(?![\w.'])", code):
        pos = m.start()
        kind = scope[pos] if pos < len(scope) else "decl"
        if kind == "decl" and not (0 <= eq < pos):
            continue
        if declaration and _inside_brackets(code, pos):
            continue  # an array bound
        if re.search(r"[+-]\s$", code[:pos]) and m.group(1) == "1":
            continue  # + 1 / - 1 has its own kind
        n = int(m.group(1))
        new = {0: "1", 1: "0"}.get(n, str(n + 1))
        out.append(("constant", edit(m.start(1), m.end(1), new)))
    for m in re.finditer(r"\b(TRUE|FALSE|true|false)\b", code):
        kind = scope[m.start()] if m.start() < len(scope) else "decl"
        if kind == "decl" and not (0 <= eq < m.start()):
            continue
        flip = {"TRUE": "FALSE", "FALSE": "TRUE", "true": "false", "false": "true"}[m.group(1)]
        out.append(("constant", edit(m.start(), m.end(), flip)))
    return out


def _swap_mutants(line, code, in_code, edit):
    out = []
    for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", code):
        if m.group(1) in KEYWORDS or not in_code(m.start()):
            continue
        close = _matching(code, m.end() - 1)
        if close is None:
            continue
        args = _split_args(code, m.end(), close)
        if len(args) < 2:
            continue
        (a0, a1), (b0, b1) = args[0], args[1]
        first, second = line[a0:a1].strip(), line[b0:b1].strip()
        if first == second or not first or not second:
            continue
        if _unlike(first, second):
            continue
        swapped = line[:a0] + line[a0:a1].replace(first, second, 1) + line[a1:b0] \
            + line[b0:b1].replace(second, first, 1) + line[b1:]
        out.append(("swap-args", swapped))
    return out


def _unlike(a: str, b: str) -> bool:
    """Whether two arguments are plainly of kinds that do not swap: a text, a
    lambda or an address against anything else, a number against a pointer."""
    def kind(arg: str) -> str:
        if arg[0] == '"':
            return "text"
        if arg[0] == "[":
            return "lambda"
        if arg[0] == "&" or arg in ("this", "nullptr", "NULL"):
            return "pointer"
        if re.fullmatch(r"-?\d+[uUlL]*", arg):
            return "number"
        return "other"
    ka, kb = kind(a), kind(b)
    return ka != kb and "other" not in (ka, kb) or {ka, kb} & {"text", "lambda"} and ka != kb


# Small scanners over one masked line.

def _matching(code: str, open_pos: int) -> int | None:
    depth = 0
    for i in range(open_pos, len(code)):
        if code[i] in "([{":
            depth += 1
        elif code[i] in ")]}":
            depth -= 1
            if depth == 0:
                return i
    return None


def _balanced(code: str) -> bool:
    depth = 0
    for ch in code:
        depth += ch in "([{"
        depth -= ch in ")]}"
        if depth < 0:
            return False
    return depth == 0


def _depth_zero(code: str) -> str:
    """The code with everything inside brackets blanked."""
    depth, out = 0, []
    for ch in code:
        if ch in ")]}":
            depth -= 1
        out.append(ch if depth == 0 else " ")
        if ch in "([{":
            depth += 1
    return "".join(out)


def _split_args(code: str, start: int, close: int) -> list[tuple[int, int]]:
    args, depth, begin = [], 0, start
    for i in range(start, close):
        ch = code[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif ch == "," and depth == 0:
            args.append((begin, i))
            begin = i + 1
    args.append((begin, close))
    return [a for a in args if code[a[0]:a[1]].strip()]


def _operand_start(code: str, op: int) -> int | None:
    depth = 0
    i = op - 1
    while i >= 0:
        ch = code[i]
        if ch in ")]":
            depth += 1
        elif ch in "([":
            if depth == 0:
                return _skip_space(code, i + 1)
            depth -= 1
        elif depth == 0 and (ch in ",;?:=" or code.startswith("&&", i - 1) or code.startswith("||", i - 1)):
            if ch == "=" and i > 0 and code[i - 1] in "=!<>":
                i -= 2
                continue
            return _skip_space(code, i + 1)
        i -= 1
    # Back at the line's start: the operand begins after a `return`, or on an
    # earlier line.
    returns = list(re.finditer(r"\breturn\b", code[:op]))
    return _skip_space(code, returns[-1].end()) if returns else None


def _operand_end(code: str, op: int) -> int | None:
    depth = 0
    for i in range(op, len(code)):
        ch = code[i]
        if ch in "([":
            depth += 1
        elif ch in ")]":
            if depth == 0:
                return i
            depth -= 1
        elif depth == 0 and (ch in ",;?:" or code.startswith("&&", i) or code.startswith("||", i)):
            return i
    return None  # the operand goes on to the next line


def _skip_space(code: str, i: int) -> int:
    while i < len(code) and code[i] == " ":
        i += 1
    return i


def _declares(lhs: str) -> bool:
    """Whether the left side of an = names a type too: `int n`, `T* p`, `auto& r`."""
    names = re.sub(r"->|\.|::", "", lhs)
    return bool(re.search(r"\w[\s*&]+\w", names)) or names.startswith(("auto", "const"))


def _declares_in(cond: str) -> bool:
    assign = re.search(r"(?<![=!<>])=(?!=)", _depth_zero(cond))
    return bool(assign) and _declares(_depth_zero(cond)[:assign.start()].strip())


def _looks_like_declaration(code: str) -> bool:
    return bool(re.match(r"\s*(static\s+|const\s+|constexpr\s+|unsigned\s+)*[A-Za-z_][\w:<>]*[\s*&]+[A-Za-z_]\w*\s*\[", code))


def _inside_brackets(code: str, pos: int) -> bool:
    return code.rfind("[", 0, pos) > code.rfind("]", 0, pos)


# ---------------------------------------------------------------------------
# Choosing files and lines
# ---------------------------------------------------------------------------

def git(*args: str) -> str:
    return subprocess.run(["git", *args], check=True, capture_output=True, text=True).stdout


def changed_files(base: str) -> list[str]:
    names = git("diff", "--name-only", "--diff-filter=AM", base, "--").split()
    return [n for n in names if n.endswith(SOURCE_SUFFIXES) and Path(n).exists()]


def changed_lines(base: str, path: str) -> set[int]:
    lines: set[int] = set()
    for m in re.finditer(r"^@@ -\S+ \+(\d+)(?:,(\d+))? @@", git("diff", "-U0", base, "--", path), re.M):
        start, count = int(m.group(1)), int(m.group(2) or 1)
        lines.update(range(start, start + count))
    return lines


def read_patch(patch: str) -> list[Mutant]:
    """One mutant per hunk of a unified diff, in the file the diff names.

    A hunk's old side (context and removed lines) must stand in the file at
    the line its header gives, or else at exactly one other place; the new
    side replaces it. The text behind the header's second @@ describes the
    fault. A hunk that matches nowhere, or at several places, stops the run.
    """
    found: list[Mutant] = []
    path = None
    lines = Path(patch).read_text(encoding="utf-8", errors="surrogateescape").split("\n")
    k = 0
    while k < len(lines):
        line = lines[k]
        if line.startswith("+++ "):
            name = line[4:].split("\t")[0].strip()
            if not Path(name).exists() and name[:2] in ("a/", "b/") and Path(name[2:]).exists():
                name = name[2:]
            if not Path(name).exists():
                sys.exit(f"{patch}: no file {name}")
            path = name
            k += 1
            continue
        m = re.match(r"@@ -(\d+)(?:,(\d+))? \+\d+(?:,\d+)? @@ ?(.*)$", line)
        if not m:
            k += 1
            continue
        if path is None:
            sys.exit(f"{patch}:{k + 1}: a hunk before any +++ line")
        start, count, note = int(m.group(1)), int(m.group(2) or 1), m.group(3).strip()
        old: list[str] = []
        new: list[str] = []
        k += 1
        while k < len(lines) and lines[k][:1] in (" ", "-", "+", "\\") and not lines[k].startswith(("--- ", "+++ ")):
            body = lines[k]
            if body[:1] in (" ", "-"):
                old.append(body[1:])
            if body[:1] in (" ", "+"):
                new.append(body[1:])
            k += 1
        if len(old) != count:
            sys.exit(f"{patch}: the hunk at {path}:{start} has {len(old)} old lines, its header says {count}")
        text = Path(path).read_text(encoding="utf-8", errors="surrogateescape").split("\n")
        if not old:
            # An insertion after line `start`.
            found.append(Mutant(0, path, start + 1, HAND, "", "\n".join(new), 0, note))
            continue
        places = [i for i in range(len(text) - len(old) + 1) if text[i:i + len(old)] == old]
        if start - 1 in places:
            at = start - 1
        elif len(places) == 1:
            at = places[0]
        else:
            where = "nowhere" if not places else f"at {len(places)} places"
            sys.exit(f"{patch}: the hunk at {path}:{start} ({note or old[0].strip()}) matches {where}")
        found.append(Mutant(0, path, at + 1, HAND, "\n".join(old), "\n".join(new), len(old), note))
    if not found:
        sys.exit(f"{patch}: no hunks")
    return found


def parse_ranges(text: str) -> set[int]:
    lines: set[int] = set()
    for part in text.split(","):
        a, _, b = part.partition("-")
        lines.update(range(int(a), int(b or a) + 1))
    return lines


# ---------------------------------------------------------------------------
# Building and testing
# ---------------------------------------------------------------------------

def run(cmd: list[str] | str, timeout: float | None, env=None) -> tuple[str, str]:
    """('ok' | 'fail' | 'timeout', output). The command runs in a process group
    of its own so a timeout or Ctrl+C ends the whole group, tests included."""
    proc = subprocess.Popen(cmd, shell=isinstance(cmd, str), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace",
                            start_new_session=True, env=env)
    try:
        output, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        _kill_group(proc)
        return "timeout", ""
    except BaseException:
        _kill_group(proc)
        raise
    return ("ok" if proc.returncode == 0 else "fail"), output


def _kill_group(proc: subprocess.Popen) -> None:
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def build_command(args) -> list[str]:
    cmd = ["cmake", "--build", args.build, "-j", str(args.build_jobs)]
    for target in args.target:
        cmd += ["--target", target]
    return cmd


def test_commands(args) -> list[tuple[list[str] | str, dict]]:
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    commands: list[tuple[list[str] | str, dict]] = []
    if args.command:
        commands.append((args.command, env))
    if args.tests or args.label or not args.command:
        cmd = ["ctest", "--test-dir", args.build, "-j", str(args.jobs), "--timeout", str(args.test_timeout),
               "--stop-on-failure", "--no-tests=error", "-E", "e2e_journeys"]
        if args.tests:
            cmd += ["-R", args.tests]
        if args.label:
            cmd += ["-L", args.label]
        commands.append((cmd, env))
    if args.e2e:
        journeys = [sys.executable, "tests/e2e/journeys.py", "--build", args.build]
        for name in args.e2e_only or []:
            journeys += ["--only", name]
        commands.append((journeys, dict(env, VESK_E2E="1")))
    return commands


def try_mutant(args, timeout: float) -> str:
    """'caught' | 'survived' | 'not built' | 'timeout' for what is on disk now."""
    status, _ = run(build_command(args), None)
    if status != "ok":
        return "not built"
    for cmd, env in test_commands(args):
        status, _ = run(cmd, timeout, env)
        if status == "timeout":
            return "timeout"
        if status == "fail":
            return "caught"
    return "survived"


def baseline(args) -> float:
    """Builds and tests the unmutated tree; returns how long the tests took."""
    status, output = run(build_command(args), None)
    if status != "ok":
        sys.exit("The unmutated tree does not build:\n" + output[-3000:])
    started = time.monotonic()
    for cmd, env in test_commands(args):
        status, output = run(cmd, None, env)
        if status != "ok":
            sys.exit(f"The tests fail without any mutant ({cmd}):\n" + output[-3000:])
    return time.monotonic() - started


# ---------------------------------------------------------------------------
# Keeping the tree safe
# ---------------------------------------------------------------------------

class Backups:
    """The files' contents at start, in memory and under the build folder, so
    even a killed run can be undone: the next run restores what it finds.
    The folder names the run that owns it; a second run on the same build
    folder while the first is alive is refused."""

    def __init__(self, build: str):
        self.folder = Path(build) / "mutate-backup"
        self.owner = self.folder / ".owner"
        self.saved: dict[str, bytes] = {}

    def take(self) -> None:
        if self.owner.exists():
            pid = int(self.owner.read_text() or 0)
            if pid and _alive(pid):
                sys.exit(f"Another run (process {pid}) is mutating with {self.folder.parent}; wait for it.")
        if self.folder.exists():
            for copy in self.folder.rglob("*"):
                if copy.is_file() and copy != self.owner:
                    target = copy.relative_to(self.folder)
                    shutil.copyfile(copy, target)
                    print(f"restored {target} left mutated by an interrupted run", file=sys.stderr)
            shutil.rmtree(self.folder)
        self.folder.mkdir(parents=True)
        self.owner.write_text(str(os.getpid()))

    def keep(self, path: str) -> None:
        self.saved[path] = Path(path).read_bytes()
        copy = self.folder / path
        copy.parent.mkdir(parents=True, exist_ok=True)
        copy.write_bytes(self.saved[path])

    def restore(self, path: str) -> None:
        Path(path).write_bytes(self.saved[path])

    def finish(self) -> bool:
        """Restores every file, checks each reads as it did, drops the copies."""
        clean = True
        for path, content in self.saved.items():
            if Path(path).read_bytes() != content:
                Path(path).write_bytes(content)
            if Path(path).read_bytes() != content:
                print(f"ERROR: {path} could not be restored; the copy is in {self.folder}", file=sys.stderr)
                clean = False
        if clean and self.folder.exists():
            shutil.rmtree(self.folder)
        return clean


def _alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


# ---------------------------------------------------------------------------
# The run
# ---------------------------------------------------------------------------

def parse_args(argv: list[str]):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("files", nargs="*", help="C/C++ files to mutate (relative to the tree's top)")
    p.add_argument("--base", help="mutate the C/C++ files changed since this revision (with the files given)")
    p.add_argument("--changed-lines", action="store_true", help="with --base: only the lines changed since it")
    p.add_argument("--only-lines", help="only these lines, e.g. 40-90,120")
    p.add_argument("--skip-matching", metavar="REGEX",
                   help="leave alone the lines this matches (e.g. trace or dump calls)")
    p.add_argument("--kinds", help="only these kinds, comma separated: " + ",".join(KINDS))
    p.add_argument("--patch", action="append", default=[], metavar="FILE",
                   help="faults written by hand: a unified diff, one mutant per hunk (repeatable)")
    p.add_argument("--list", action="store_true", help="print the mutants and stop")
    p.add_argument("--ids", help="only the mutants of these numbers (as --list prints them)")
    p.add_argument("--sample", type=int, help="try only N mutants picked at random")
    p.add_argument("--seed", type=int, default=1, help="the sample's seed (default 1)")
    p.add_argument("--build", default="build", help="build folder (default build)")
    p.add_argument("--target", action="append", default=[], help="build only this target (repeatable)")
    p.add_argument("--build-jobs", type=int, default=4, help="parallel build jobs (default 4)")
    p.add_argument("--tests", help="ctest -R regex of the tests to run")
    p.add_argument("--label", help="ctest -L label of the tests to run")
    p.add_argument("--command", help="a shell command that runs the tests instead of ctest (exit 0 = pass)")
    p.add_argument("--jobs", type=int, default=4, help="parallel ctest jobs (default 4)")
    p.add_argument("--e2e", action="store_true", help="also run the journeys (input code)")
    p.add_argument("--e2e-only", action="append", help="with --e2e: only this journey (repeatable)")
    p.add_argument("--timeout", type=float, help="seconds for one mutant's tests (default 3x the clean run + 30)")
    p.add_argument("--test-timeout", type=int, default=120, help="ctest's timeout for one test (default 120)")
    p.add_argument("--skip-baseline", action="store_true", help="do not build and test the unmutated tree first")
    return p.parse_args(argv)


def collect(args) -> list[Mutant]:
    files = list(args.files)
    if args.base:
        files += [f for f in changed_files(args.base) if f not in files]
    if not files and not args.patch:
        sys.exit("No files to mutate (give files, --base REV or --patch FILE).")
    kinds = set(args.kinds.split(",")) if args.kinds else set(KINDS)
    unknown = kinds - set(KINDS)
    if unknown:
        sys.exit("Unknown kinds: " + ", ".join(sorted(unknown)))
    mutants: list[Mutant] = []
    for path in files:
        wanted = parse_ranges(args.only_lines) if args.only_lines else None
        if args.base and args.changed_lines:
            changed = changed_lines(args.base, path)
            wanted = changed if wanted is None else wanted & changed
        mutants += make_mutants(path, Path(path).read_text(encoding="utf-8", errors="surrogateescape"),
                                wanted, kinds)
    if args.skip_matching:
        mutants = [m for m in mutants if not re.search(args.skip_matching, m.before)]
    hand: list[Mutant] = []
    for patch in args.patch:
        hand += read_patch(patch)
    for number, mutant in enumerate(mutants + hand, 1):
        mutant.ident = number
    if args.ids:
        chosen = parse_ranges(args.ids)
        mutants = [m for m in mutants if m.ident in chosen]
        hand = [m for m in hand if m.ident in chosen]
    # The sample is drawn from the tool's own faults; every hand fault is tried.
    if args.sample and args.sample < len(mutants):
        mutants = sorted(random.Random(args.seed).sample(mutants, args.sample), key=lambda m: m.ident)
    return mutants + hand


def write_mutant(m: Mutant, original: bytes) -> None:
    """The file as it was, with the mutant's lines in place of the ones it replaces."""
    text = original.decode("utf-8", errors="surrogateescape").split("\n")
    text[m.line - 1:m.line - 1 + m.span] = m.after.split("\n") if m.after or m.span == 1 else []
    Path(m.path).write_bytes("\n".join(text).encode("utf-8", errors="surrogateescape"))


def report(results: list[tuple[Mutant, str]]) -> None:
    hand = [(m, s) for m, s in results if m.kind == HAND]
    tool = [(m, s) for m, s in results if m.kind != HAND]
    if hand and tool:
        # Both kinds in one run: each gets its score, then the whole.
        for title, part in (("The tool's faults", tool), ("The faults written by hand", hand)):
            caught = sum(1 for _, s in part if s in ("caught", "timeout"))
            judged = caught + sum(1 for _, s in part if s == "survived")
            print(f"{title}: {caught}/{judged}" + (f" = {100.0 * caught / judged:.1f}%" if judged else ""))
    count = {r: sum(1 for _, s in results if s == r) for r in ("caught", "survived", "not built", "timeout")}
    survivors = [m for m, s in results if s == "survived"]
    timeouts = [m for m, s in results if s == "timeout"]
    if survivors:
        print("\nSurvivors:")
        for m in survivors:
            print(f"  #{m.ident} {m.describe()}")
    if timeouts:
        print("\nTimeouts (counted as caught):")
        for m in timeouts:
            print(f"  #{m.ident} {m.describe()}")
    caught = count["caught"] + count["timeout"]
    judged = caught + count["survived"]
    score = f"{100.0 * caught / judged:.1f}%" if judged else "n/a"
    print(f"\n{len(results)} mutants: {count['caught']} caught, {count['timeout']} timeout, "
          f"{count['survived']} survived, {count['not built']} not built; "
          f"score {caught}/{judged} = {score}")


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def main(argv: list[str]) -> int:
    args = parse_args(argv)
    top = git("rev-parse", "--show-toplevel").strip()
    os.chdir(top)
    mutants = collect(args)
    if args.list:
        for m in mutants:
            print(f"#{m.ident} {m.describe()}")
        print(f"{len(mutants)} mutants")
        return 0
    if not mutants:
        print("No mutants.")
        return 0
    backups = Backups(args.build)
    backups.take()
    signal.signal(signal.SIGTERM, _interrupt)
    signal.signal(signal.SIGINT, _interrupt)
    results: list[tuple[Mutant, str]] = []
    interrupted = False
    try:
        for path in sorted({m.path for m in mutants}):
            backups.keep(path)
        if not args.skip_baseline:
            spent = baseline(args)
            print(f"clean run: tests pass in {spent:.0f} s", flush=True)
            timeout = args.timeout or 3 * spent + 30
        else:
            timeout = args.timeout or 600
        for index, m in enumerate(mutants, 1):
            write_mutant(m, backups.saved[m.path])
            try:
                status = try_mutant(args, timeout)
            finally:
                backups.restore(m.path)
            results.append((m, status))
            print(f"[{index}/{len(mutants)}] #{m.ident} {m.describe()}  =>  {status}", flush=True)
    except KeyboardInterrupt:
        interrupted = True
        print("\nInterrupted; restoring.", file=sys.stderr)
    finally:
        clean = backups.finish()
        if results:
            # Leave the whole build matching the restored sources: a target
            # outside --target may share the mutated objects (a module next
            # to the test program) and still hold the last mutant.
            run(["cmake", "--build", args.build, "-j", str(args.build_jobs)], None)
    report(results)
    print("tree restored: every file reads as at start" if clean else "TREE NOT RESTORED, see above")
    return 1 if not clean else 130 if interrupted else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
