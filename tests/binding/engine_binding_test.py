"""Tests of cmake/engine_binding.py on a saved export listing and a list of g++ names.

exports.txt is `i686-w64-mingw32-objdump -p` of an engine DLL built with clang-cl
for i686-pc-windows-msvc, cut to a few exports; gnu_names.txt holds engine symbols
as i686-w64-mingw32-nm prints them for the mingw build. Variants of the listing
are made here, one export name changed at a time.
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "cmake", "engine_binding.py")
LISTING = os.path.join(HERE, "exports.txt")
NAMES = os.path.join(HERE, "gnu_names.txt")
EXPECTED = os.path.join(HERE, "expected.def")

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(SCRIPT))
import engine_binding  # noqa: E402  (found through the path above)

MESSAGE = "?OnDownlinkMessageNotify@OrvoEngineEventListener@OrvoRTCSdk@@UAEXABUOrvoEngineMessage@2@@Z"
MESSAGE_AS_CLASS = "?OnDownlinkMessageNotify@OrvoEngineEventListener@OrvoRTCSdk@@UAEXABVOrvoEngineMessage@2@@Z"
STATS = "?OnLeaveChannelResult@OrvoEngineEventListener@OrvoRTCSdk@@UAEXHUOrvoEngineStats@2@@Z"
STATS_AS_CLASS = "?OnLeaveChannelResult@OrvoEngineEventListener@OrvoRTCSdk@@UAEXHVOrvoEngineStats@2@@Z"
LOG_DIR = "?SetLogDirPath@OrvoEngine@OrvoRTCSdk@@SAHPBD@Z"
LOG_DIR_CONST_POINTER = "?SetLogDirPath@OrvoEngine@OrvoRTCSdk@@SAHQBD@Z"
C_STR = "?c_str@String@OrvoRTCSdk@@QBEPBDXZ"
LISTENER_CONSTRUCTOR = "??0OrvoEngineEventListener@OrvoRTCSdk@@QAE@XZ"


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def listing_with(replacements):
    """The saved listing with export names replaced by lists of names ([] drops one)."""
    lines = []
    for line in read(LISTING).splitlines():
        name = line.split()[-1] if line.startswith("\t[") else None
        if name in replacements:
            lines += [f"\t[   0] {new}" for new in replacements[name]]
        else:
            lines.append(line)
    return "\n".join(lines) + "\n"


class EngineBindingRun(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as file:
            file.write(text)
        return self.path(name)

    def run_script(self, *arguments, environment=None):
        command = [sys.executable, SCRIPT] + list(arguments)
        return subprocess.run(command, capture_output=True, text=True, check=False, env=environment)

    def generate(self, listing=LISTING, names=NAMES):
        if os.path.exists(self.path("out.def")):
            os.remove(self.path("out.def"))  # left by an earlier case of a table
        return self.run_script("--gnu-names", names, "--exports-listing", listing, "--output", self.path("out.def"))

    def bound_lines(self, text):
        return [line for line in text.splitlines() if " == " in line]


class WritesBindings(EngineBindingRun):
    def test_full_match_writes_expected_definition(self):
        result = self.generate()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read(self.path("out.def")), read(EXPECTED))
        check = self.run_script("--gnu-names", NAMES, "--exports-listing", LISTING, "--check", EXPECTED)
        self.assertEqual(check.returncode, 0, check.stderr)

    def test_a_definition_written_before_gives_the_names_for_a_new_engine_dll(self):
        result = self.generate(names=EXPECTED)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.bound_lines(read(self.path("out.def"))), self.bound_lines(read(EXPECTED)))

    def test_check_fails_with_a_diff_when_the_file_differs(self):
        missing = "_ZNK10OrvoRTCSdk6String5c_strEv == " + C_STR
        stale = self.write("stale.def", read(EXPECTED).replace(missing + "\n", ""))
        check = self.run_script("--gnu-names", NAMES, "--exports-listing", LISTING, "--check", stale)
        self.assertEqual(check.returncode, 1)
        self.assertIn("+" + missing, check.stderr)
        self.assertEqual(read(stale), read(EXPECTED).replace(missing + "\n", ""))

    def test_vendor_spellings_that_g_plus_plus_does_not_record_still_match(self):
        cases = [
            ("records declared as classes", {MESSAGE: [MESSAGE_AS_CLASS], STATS: [STATS_AS_CLASS]}),
            ("a pointer parameter declared const itself", {LOG_DIR: [LOG_DIR_CONST_POINTER]}),
        ]
        for label, replacements in cases:
            with self.subTest(label):
                result = self.generate(listing=self.write("exports.txt", listing_with(replacements)))
                self.assertEqual(result.returncode, 0, result.stderr)
                expected = read(EXPECTED)
                for old, new in replacements.items():
                    expected = expected.replace(old, new[0])
                self.assertEqual(self.bound_lines(read(self.path("out.def"))), self.bound_lines(expected))


@unittest.skipUnless(os.environ.get("LUMO_BINDING_PROBE_OBJECT"), "needs the mingw object of EngineNames.cpp")
class ReadsObjects(EngineBindingRun):
    def test_binds_what_a_mingw_object_imports(self):
        probe = os.environ["LUMO_BINDING_PROBE_OBJECT"]
        result = self.run_script("--objects", probe, "--exports-listing", LISTING, "--output", self.path("out.def"))
        self.assertEqual(result.returncode, 0, result.stderr)
        wanted = ("_ZNK10OrvoRTCSdk6String5c_strEv", "_ZN10OrvoRTCSdk10OrvoEngine11SetLogLevel",
                  "_ZN10OrvoRTCSdk10OrvoEngine13SetLogDirPath")
        expected = [line for line in self.bound_lines(read(EXPECTED)) if line.startswith(wanted)]
        self.assertEqual(self.bound_lines(read(self.path("out.def"))), expected)


class RefusesBindings(EngineBindingRun):
    def assert_refused(self, result, messages):
        self.assertEqual(result.returncode, 2, result.stderr)
        for message in messages:
            self.assertIn(message, result.stderr)
        self.assertFalse(os.path.exists(self.path("out.def")), "nothing is written on failure")

    def test_listing_without_a_needed_export_names_what_is_missing(self):
        cases = [
            ({C_STR: []}, ["the engine DLL exports no function for OrvoRTCSdk::String::c_str() const"]),
            (
                {LISTENER_CONSTRUCTOR: []},
                [
                    "exports no constructor for OrvoRTCSdk::OrvoEngineEventListener::OrvoEngineEventListener() "
                    "(needed as _ZN10OrvoRTCSdk23OrvoEngineEventListenerC1Ev)",
                    "(needed as _ZN10OrvoRTCSdk23OrvoEngineEventListenerC2Ev)",
                ],
            ),
            (
                {MESSAGE: [], STATS: []},
                [
                    "OnDownlinkMessageNotify(OrvoRTCSdk::OrvoEngineMessage const&)",
                    "OnLeaveChannelResult(int, OrvoRTCSdk::OrvoEngineStats)",
                ],
            ),
        ]
        for replacements, messages in cases:
            with self.subTest(dropped=list(replacements)):
                listing = self.write("exports.txt", listing_with(replacements))
                self.assert_refused(self.generate(listing=listing), messages)

    def test_ambiguous_listing_names_every_candidate(self):
        listing = self.write("exports.txt", listing_with({MESSAGE: [MESSAGE, MESSAGE_AS_CLASS]}))
        self.assert_refused(
            self.generate(listing=listing),
            ["OnDownlinkMessageNotify(OrvoRTCSdk::OrvoEngineMessage const&) (needed as "
             "_ZN10OrvoRTCSdk23OrvoEngineEventListener23OnDownlinkMessageNotifyERKNS_17OrvoEngineMessageE) "
             "matches 2 engine exports", MESSAGE, MESSAGE_AS_CLASS],
        )

    def test_bad_inputs_are_named(self):
        cases = [
            ("a deleting destructor", "_ZN10OrvoRTCSdk23OrvoEngineEventListenerD0Ev\n", None,
             "is g++'s deleting destructor"),
            ("a name outside the engine", "_ZNSt6vectorIiSaIiEE9push_backERKi\n", None,
             "names.txt:1: not a g++ name in namespace OrvoRTCSdk"),
            ("a listing without exports", None, "There is no export table\n", "has no export name table"),
        ]
        for label, names, listing, message in cases:
            with self.subTest(label):
                result = self.generate(
                    listing=self.write("exports.txt", listing) if listing else LISTING,
                    names=self.write("names.txt", names) if names else NAMES,
                )
                self.assert_refused(result, [message])

    def test_missing_tool_names_its_package(self):
        without_tools = dict(os.environ, PATH=self.folder.name)
        result = self.run_script(
            "--gnu-names", NAMES, "--exports-listing", LISTING, "--output", self.path("out.def"),
            environment=without_tools,
        )
        self.assert_refused(result, ["c++filt not found: install the Debian package binutils-mingw-w64-i686"])


class MatchingRules(unittest.TestCase):
    # g++ and llvm-undname spellings of the same declarations, from clang-cl and g++ objects.
    SAME = [
        ("OrvoRTCSdk::A::~A()", "public: virtual __thiscall OrvoRTCSdk::A::~A(void)"),
        ("OrvoRTCSdk::A::g() const", "public: int __thiscall OrvoRTCSdk::A::g(void) const"),
        ("OrvoRTCSdk::A::operator()(int)", "public: int __thiscall OrvoRTCSdk::A::operator()(int)"),
        ("OrvoRTCSdk::A::operator==(OrvoRTCSdk::A const&) const",
         "public: bool __thiscall OrvoRTCSdk::A::operator==(class OrvoRTCSdk::A const &) const"),
        ("OrvoRTCSdk::A::f(char*)", "public: void __thiscall OrvoRTCSdk::A::f(char *const)"),
        ("OrvoRTCSdk::f(long long, unsigned long long)", "void __cdecl OrvoRTCSdk::f(__int64, unsigned __int64)"),
        ("OrvoRTCSdk::f(void (*)(int))", "void __cdecl OrvoRTCSdk::f(void (__cdecl *)(int))"),
        ("OrvoRTCSdk::f(OrvoRTCSdk::V<int, OrvoRTCSdk::A> const&)",
         "void __cdecl OrvoRTCSdk::f(class OrvoRTCSdk::V<int, class OrvoRTCSdk::A> const &)"),
    ]
    DIFFERENT = [
        ("OrvoRTCSdk::A::g()", "public: int __thiscall OrvoRTCSdk::A::g(void) const"),
        ("OrvoRTCSdk::A::f(char*)", "public: void __thiscall OrvoRTCSdk::A::f(char const *)"),
        ("OrvoRTCSdk::A::f(unsigned int)", "public: void __thiscall OrvoRTCSdk::A::f(int)"),
        ("OrvoRTCSdk::A::f(int, int)", "public: void __thiscall OrvoRTCSdk::A::f(int)"),
        ("OrvoRTCSdk::A::f(int)", "public: void __thiscall OrvoRTCSdk::B::f(int)"),
    ]
    NOT_FUNCTIONS = ["const OrvoRTCSdk::OrvoEngineEventListener::`vftable'", "int OrvoRTCSdk::x"]

    def test_spellings_of_one_declaration_match(self):
        for gnu, msabi in self.SAME:
            with self.subTest(gnu):
                self.assertEqual(engine_binding.gnu_key(gnu), engine_binding.msabi_key(msabi))

    def test_different_declarations_do_not_match(self):
        for gnu, msabi in self.DIFFERENT:
            with self.subTest(gnu=gnu, msabi=msabi):
                self.assertNotEqual(engine_binding.gnu_key(gnu), engine_binding.msabi_key(msabi))

    def test_exports_that_are_not_functions_are_ignored(self):
        for demangled in self.NOT_FUNCTIONS:
            with self.subTest(demangled):
                self.assertIsNone(engine_binding.msabi_key(demangled))

    def test_names_needed_are_references_that_no_object_defines(self):
        nm_output = "\n".join([
            "liblumo_media_core.a[OrvoEngineEventListener.cpp.obj]:",
            ".text$_ZN10OrvoRTCSdk23OrvoEngineEventListener22DeletingDestructorSlotEj t 0 ",
            "__ZN10OrvoRTCSdk23OrvoEngineEventListener22DeletingDestructorSlotEj T 0 ",
            "liblumo_media_core.a[RtcManager.cpp.obj]:",
            "__ZN10OrvoRTCSdk23OrvoEngineEventListener22DeletingDestructorSlotEj U         ",
            "__ZN10OrvoRTCSdk23OrvoEngineEventListener14OnSignalEventAEv U         ",
            "__imp___ZN10OrvoRTCSdk10OrvoEngine6CreateEPKc U         ",
            "__imp___ZNK10OrvoRTCSdk6String5c_strEv U         ",
            "__ZN7tessaro4lumo6TextOfB5cxx11ERKN10OrvoRTCSdk6StringE U         ",
            "__ZZN10OrvoRTCSdk29IOrvoEngineAudioDeviceManager22GetActivePlayoutDeviceEvENKUlPNS_6StringEE_clES2_ T 0 ",
            "___cxa_pure_virtual w         ",
        ])
        self.assertEqual(
            engine_binding.undefined_engine_names(nm_output),
            {
                "_ZN10OrvoRTCSdk23OrvoEngineEventListener14OnSignalEventAEv",
                "_ZN10OrvoRTCSdk10OrvoEngine6CreateEPKc",
                "_ZNK10OrvoRTCSdk6String5c_strEv",
            },
        )


if __name__ == "__main__":
    unittest.main()
