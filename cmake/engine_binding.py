#!/usr/bin/env python3
"""Writes the module-definition file that binds lumo_media to the engine DLL.

The engine library OrvoRTCSdk.dll is built with Microsoft's compiler and exports
Microsoft-decorated names; g++ (mingw-w64 i686) objects reference the Itanium
names of the same functions. This script pairs them:

1. the g++ names to bind: every OrvoRTCSdk symbol that the given objects or
   archives reference and none of them defines (i686-w64-mingw32-nm), or the
   names listed in a text file;
2. the engine's exports: the export name table of `objdump -p` on the DLL, or a
   saved copy of that output, each name demangled with llvm-undname;
3. each g++ name (demangled with c++filt) matched to exactly one export by its
   qualified name and parameter types, ignoring what only Microsoft's
   decoration records (class/struct/enum keywords, access, virtual/static,
   calling convention, return type, top-level const of parameters);
4. lines `g++-name == Microsoft-name` written for `dlltool -d`, or compared with
   an existing file.

Every unmatched or ambiguous name is reported and nothing is written then.
Exit status: 0 when written or up to date, 1 when the checked file differs (a
diff follows), 2 for any error.

  engine_binding.py --objects liblumo_media_core.a LumoMedia.cpp.obj --dll OrvoRTCSdk.dll --output engine.def
  engine_binding.py --objects ... --dll OrvoRTCSdk.dll --check engine.def
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys

ENGINE_DLL = "OrvoRTCSdk.dll"

# Tools, the names they go by, and the Debian package that brings them.
TOOLS = {
    "nm": (["i686-w64-mingw32-nm"], "binutils-mingw-w64-i686"),
    "objdump": (["i686-w64-mingw32-objdump"], "binutils-mingw-w64-i686"),
    "c++filt": (["i686-w64-mingw32-c++filt", "c++filt"], "binutils-mingw-w64-i686"),
    "llvm-undname": (["llvm-undname", "llvm-undname-14", "/usr/lib/llvm-14/bin/llvm-undname"], "llvm-14"),
}

# An Itanium name in namespace OrvoRTCSdk (a nested name, perhaps of a const member).
ENGINE_GNU_NAME = re.compile(r"^_ZN[rVK]*10OrvoRTCSdk")
CALLING_CONVENTIONS = {"__cdecl", "__thiscall", "__stdcall", "__fastcall", "__vectorcall", "__clrcall"}
TYPE_KEYWORDS = {"class", "struct", "enum", "union"}
CV_QUALIFIERS = {"const", "volatile"}
# Microsoft's spelling of a type where g++'s differs.
MSABI_TYPE_WORDS = {"__int64": ["long", "long"]}
TOKEN = re.compile(r"[A-Za-z_$~][A-Za-z0-9_$]*|\d+|::|\.\.\.|\S")


class BindingError(Exception):
    """A failure that names what is wrong; the script exits with it, writing nothing."""


def find_tool(role):
    names, package = TOOLS[role]
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    raise BindingError(f"{names[0]} not found: install the Debian package {package} (apt-get install {package})")


def run_tool(role, arguments, stdin_text=None):
    command = [find_tool(role)] + arguments
    result = subprocess.run(command, input=stdin_text, capture_output=True, text=True, check=False)
    if result.returncode != 0 and role != "llvm-undname":  # llvm-undname fails for any undecodable name
        raise BindingError(f"{' '.join(command)} failed (exit {result.returncode}): {result.stderr.strip()}")
    return result.stdout


# ---- g++ names ---------------------------------------------------------------


def gnu_name(symbol):
    """The g++ name of an object symbol (no __imp_ prefix, no COFF underscore), or None."""
    if symbol.startswith("__imp_"):
        symbol = symbol[len("__imp_") :]
    if symbol.startswith("__Z"):
        symbol = symbol[1:]
    return symbol if ENGINE_GNU_NAME.match(symbol) else None


def undefined_engine_names(nm_output):
    """The engine names that the symbol table `nm -P` printed references and does not define."""
    referenced, defined = set(), set()
    for line in nm_output.splitlines():
        fields = line.split()
        if len(fields) < 2 or len(fields[1]) != 1:
            continue  # an archive member's header
        name = gnu_name(fields[0])
        if name is None:
            continue
        (referenced if fields[1] in "Uw" else defined).add(name)
    return referenced - defined


def names_from_objects(paths):
    for path in paths:
        if not os.path.isfile(path):
            raise BindingError(f"no such object or archive: {path}")
    return undefined_engine_names(run_tool("nm", ["-P"] + paths))


def names_from_file(path):
    """g++ names one per line; a module-definition file written earlier gives its left-hand sides."""
    names = set()
    for number, line in enumerate(read_text(path).splitlines(), 1):
        line = line.split("==")[0].strip()
        if not line or line.startswith(("#", ";")) or line.split()[0] in ("LIBRARY", "EXPORTS"):
            continue
        name = gnu_name(line)
        if name is None:
            raise BindingError(f"{path}:{number}: not a g++ name in namespace OrvoRTCSdk: {line}")
        names.add(name)
    return names


# ---- engine exports ----------------------------------------------------------


def export_names(listing, source):
    """The names of the "[Ordinal/Name Pointer] Table" of `objdump -p` output."""
    lines = listing.splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.strip().startswith("[Ordinal/Name Pointer] Table"))
    except StopIteration:
        raise BindingError(f"{source} has no export name table ([Ordinal/Name Pointer] Table)") from None
    names = []
    for line in lines[start + 1 :]:
        entry = re.match(r"^\s*\[\s*\d+\]\s+(\S+)", line)
        if not entry:
            break
        names.append(entry.group(1))
    return names


def demangle_msabi(names):
    """{decorated: demangled} for the names that llvm-undname can read."""
    if not names:
        return {}
    output = run_tool("llvm-undname", [], "\n".join(names) + "\n")
    # For each input it echoes the name, then prints its meaning (none if it cannot), then a blank line.
    demangled, current = {}, None
    for line in output.splitlines():
        if current is None:
            current = line if line else None
        elif line:
            demangled[current] = line
            current = None
        else:
            current = None
    return {name: demangled[name] for name in names if name in demangled}


def demangle_gnu(names):
    names = sorted(names)
    if not names:
        return {}
    output = run_tool("c++filt", ["-n"], "\n".join(names) + "\n").splitlines()
    if len(output) != len(names):
        raise BindingError(f"c++filt gave {len(output)} lines for {len(names)} names")
    return dict(zip(names, output))


# ---- matching ----------------------------------------------------------------


def tokens(text):
    return TOKEN.findall(text)


def spelled(parts):
    """Tokens joined with a space only between two words, so that spacing never differs."""
    text = ""
    for part in parts:
        if text and re.match(r"\w", part) and re.search(r"\w$", text):
            text += " "
        text += part
    return text


def normalised_type(parts):
    """A type's tokens without what only one of the two demanglers spells."""
    out = []
    for part in parts:
        if part in TYPE_KEYWORDS or part in CALLING_CONVENTIONS:
            continue
        out.extend(MSABI_TYPE_WORDS.get(part, [part]))
    # A pointer parameter's own const is part of Microsoft's decoration only.
    while len(out) > 1 and out[-1] in CV_QUALIFIERS and out[-2] in CV_QUALIFIERS | {"*"}:
        out.pop()
    return spelled(out)


def split_parameters(parts):
    """The parameter list's tokens split at its top-level commas."""
    parameters, current, depth = [], [], 0
    for part in parts:
        depth += (part in "(<[") - (part in ")>]")
        if part == "," and depth == 0:
            parameters.append(current)
            current = []
        else:
            current.append(part)
    if current:
        parameters.append(current)
    if parameters == [["void"]]:
        return []
    return parameters


def name_end(parts, start):
    """The index of the '(' that opens the parameter list of the name at `start`."""
    depth, i = 0, start
    while i < len(parts):
        part = parts[i]
        if part == "operator":
            i += 3 if parts[i + 1 : i + 3] == ["(", ")"] else 1
            while i < len(parts) and parts[i] != "(":
                i += 1
            return i
        if part == "(" and depth == 0:
            return i
        depth += (part == "<") - (part == ">")
        i += 1
    return None


def closing(parts, opening):
    depth = 0
    for i in range(opening, len(parts)):
        depth += (parts[i] == "(") - (parts[i] == ")")
        if depth == 0:
            return i
    return None


def signature_key(demangled, start_after_convention):
    """'qualified::name(parameter types)qualifiers', or None for what is not a function."""
    parts = tokens(demangled)
    start = 0
    if start_after_convention:
        depth, conventions = 0, []
        for i, part in enumerate(parts):
            depth += (part == "(") - (part == ")")
            if depth == 0 and part in CALLING_CONVENTIONS:
                conventions.append(i)
        if not conventions:
            return None  # data: a vftable, a variable
        start = conventions[-1] + 1
    opening = name_end(parts, start)
    end = closing(parts, opening) if opening is not None else None
    if end is None:
        return None
    parameters = [normalised_type(p) for p in split_parameters(parts[opening + 1 : end])]
    return f"{spelled(parts[start:opening])}({','.join(parameters)}){spelled(parts[end + 1 :])}"


def gnu_key(demangled):
    return signature_key(demangled, start_after_convention=False)


def msabi_key(demangled):
    return signature_key(demangled, start_after_convention=True)


def structor_variant(name):
    """'C1', 'D2', ... when the g++ name is a constructor or destructor, else None."""
    i = len("_ZN")
    while i < len(name) and name[i] in "rVK":
        i += 1
    while i < len(name) and name[i].isdigit():
        length = re.match(r"\d+", name[i:]).group()
        i += len(length) + int(length)
    variant = re.match(r"C[123]|CI[12]|D[012]", name[i:])
    return variant.group() if variant else None


def kind_of(name):
    variant = structor_variant(name)
    if variant is None:
        return "function"
    return "constructor" if variant.startswith("C") else "destructor"


def exports_by_key(exports):
    """{signature key: [(decorated, demangled), ...]} of the exports that are functions."""
    by_key = {}
    for decorated, demangled in sorted(exports.items()):
        key = msabi_key(demangled)
        if key is not None:
            by_key.setdefault(key, []).append((decorated, demangled))
    return by_key


def bindings(gnu_demangled, exports):
    """[(g++ name, Microsoft name)] sorted; raises with every name that has not exactly one match."""
    by_key = exports_by_key(exports)
    pairs, errors = [], []
    for name, demangled in sorted(gnu_demangled.items()):
        if structor_variant(name) == "D0":
            errors.append(
                f"{name} ({demangled}) is g++'s deleting destructor, which the engine DLL cannot export: "
                "the listener base must not declare a g++ virtual destructor"
            )
            continue
        candidates = by_key.get(gnu_key(demangled) or "", [])
        if not candidates:
            errors.append(f"the engine DLL exports no {kind_of(name)} for {demangled} (needed as {name})")
        elif len(candidates) > 1:
            listed = "".join(f"\n    {decorated}  ({meaning})" for decorated, meaning in candidates)
            errors.append(f"{demangled} (needed as {name}) matches {len(candidates)} engine exports:{listed}")
        else:
            pairs.append((name, candidates[0][0]))
    if errors:
        raise BindingError("\n".join(errors))
    return pairs


# ---- the module-definition file ----------------------------------------------


def definition_text(pairs, origin):
    lines = [f"; Generated by cmake/engine_binding.py from {origin}. Do not edit.", f"LIBRARY {ENGINE_DLL}", "EXPORTS"]
    lines += [f"{gnu} == {msabi}" for gnu, msabi in pairs]
    return "\n".join(lines) + "\n"


def read_text(path):
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except OSError as error:
        raise BindingError(f"cannot read {path}: {error.strerror}") from None


def check(path, text):
    existing = read_text(path)
    if existing == text:
        return 0
    diff = difflib.unified_diff(
        existing.splitlines(True), text.splitlines(True), fromfile=path, tofile="generated now"
    )
    sys.stderr.write(f"engine_binding.py: {path} is out of date:\n" + "".join(diff))
    return 1


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="Write the g++-to-Microsoft name bindings of the engine DLL.")
    names = parser.add_mutually_exclusive_group(required=True)
    names.add_argument("--objects", nargs="+", metavar="FILE", help="mingw objects and static archives to bind")
    names.add_argument("--gnu-names", metavar="FILE", help="a text file of g++ names, one per line, or a .def file written before")
    exports = parser.add_mutually_exclusive_group(required=True)
    exports.add_argument("--dll", metavar="FILE", help="the engine DLL")
    exports.add_argument("--exports-listing", metavar="FILE", help="saved `objdump -p` output of the engine DLL")
    result = parser.add_mutually_exclusive_group(required=True)
    result.add_argument("--output", metavar="FILE", help="write the module-definition file here")
    result.add_argument("--check", metavar="FILE", help="fail, with a diff, unless this file is what would be written")
    return parser.parse_args(argv)


def origin_of(arguments):
    """Where the lines come from, by file names only, so that the text is the same in any build folder."""
    exports = os.path.basename(arguments.dll or arguments.exports_listing)
    if arguments.gnu_names:
        return f"the exports of {exports} and the names in {os.path.basename(arguments.gnu_names)}"
    objects = " ".join(sorted(os.path.basename(path) for path in arguments.objects))
    return f"the exports of {exports} and the engine references of {objects}"


def main(argv):
    arguments = parse_arguments(argv)
    try:
        if arguments.dll:
            if not os.path.isfile(arguments.dll):
                raise BindingError(f"no such DLL: {arguments.dll}")
            listing = run_tool("objdump", ["-p", arguments.dll])
        else:
            listing = read_text(arguments.exports_listing)
        decorated = export_names(listing, arguments.dll or arguments.exports_listing)
        needed = names_from_file(arguments.gnu_names) if arguments.gnu_names else names_from_objects(arguments.objects)
        if not needed:
            raise BindingError("the objects reference no OrvoRTCSdk name that they do not define")
        pairs = bindings(demangle_gnu(needed), demangle_msabi(decorated))
        text = definition_text(pairs, origin_of(arguments))
        if arguments.check:
            return check(arguments.check, text)
        with open(arguments.output, "w", encoding="utf-8") as file:
            file.write(text)
        return 0
    except BindingError as error:
        for line in str(error).splitlines():  # one problem a line; indented lines continue it
            sys.stderr.write(f"{line}\n" if line.startswith(" ") else f"engine_binding.py: {line}\n")
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
