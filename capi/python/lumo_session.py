#!/usr/bin/python3
"""A short session on lumo_media_c through ctypes, on the stand-in engine.

    lumo_session.py --prefix PREFIX       an install with its test kit (Linux)
    lumo_session.py LUMO_MEDIA_C_LIBRARY SIM_CONTROL_LIBRARY

Turns on the stand-in's small-engine behaviour, then: version, instance, listener,
Init, devices, preview, join (answered from the engine's thread), leave, release.
Prints a transcript and exits 0 only when every answer is the expected one.
"""

import argparse
import ctypes
import pathlib
import sys
import sysconfig
import threading

LUMO_OK = 0

Int32 = ctypes.c_int32
JoinResult = ctypes.CFUNCTYPE(None, ctypes.c_void_p, Int32, ctypes.c_char_p, Int32, Int32)
UserValue = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, Int32, Int32)
# The 27 callbacks in the header's order; the session fills two of them.
CALLBACK_NAMES = [
    "on_join_channel_result", "on_text_two_values_event_a", "on_entry_list_event", "on_text_two_values_event_b",
    "on_value_text_event_a", "on_value_text_event_b", "on_signal_event_a", "on_signal_event_b",
    "on_text_four_values_event", "on_three_values_event", "on_signal_event_c", "on_signal_event_d",
    "on_signal_event_e", "on_two_values_event", "on_text_two_values_event_c", "on_text_value_event_a",
    "on_text_value_event_b", "on_value_event", "on_record_event_a", "on_record_event_b", "on_record_event_c",
    "on_text_record_event_a", "on_text_record_event_b", "on_user_value_event_a", "on_user_value_event_b",
    "on_text_event", "on_screen_share_publish_state_changed",
]
CALLBACK_TYPES = {"on_join_channel_result": JoinResult, "on_user_value_event_a": UserValue}


class EventTable(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32)] + [
        (name, CALLBACK_TYPES.get(name, ctypes.c_void_p)) for name in CALLBACK_NAMES]


class Text(ctypes.Structure):
    _fields_ = [("data", ctypes.c_char_p), ("length", Int32)]


class JoinInfo(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("text_a", Text), ("text_b", Text), ("text_c", Text), ("text_d", Text),
                ("text_e", Text), ("number", ctypes.c_int64), ("list_item", Text)]


class ListItem(ctypes.Structure):
    _fields_ = [("first", ctypes.c_char_p), ("first_length", Int32), ("second", ctypes.c_char_p),
                ("second_length", Int32)]


class List(ctypes.Structure):
    _fields_ = [("count", Int32), ("items", ctypes.POINTER(ListItem))]


def text(value):
    return Text(value, -1)


class Session:
    def __init__(self, library_path, control_path):
        self.lumo = ctypes.CDLL(library_path)
        self.control = ctypes.CDLL(control_path)
        self.lumo.lumo_create_instance.restype = ctypes.c_void_p
        self.lumo.lumo_version.restype = ctypes.c_uint32
        self.events = []
        self.joined = threading.Event()
        self.failures = []
        # Kept alive as long as the table is registered.
        self.table = EventTable(ctypes.sizeof(EventTable))
        self.table.on_join_channel_result = JoinResult(self.on_join)
        self.table.on_user_value_event_a = UserValue(self.on_user)

    def on_join(self, _user, result, channel, length, elapsed):
        thread = "the host's thread" if threading.current_thread() is threading.main_thread() else "an engine thread"
        self.events.append(f"event <- on_join_channel_result({result}, {channel[:length]!r}, {elapsed}) on {thread}")
        self.expect("the join result's thread", thread, "an engine thread")

    def on_user(self, _user, user_id, length, value):
        self.events.append(f"event <- on_user_value_event_a({user_id[:length]!r}, {value})")
        self.joined.set()

    def call(self, name, *arguments):
        status = getattr(self.lumo, name)(*arguments)
        print(f"host  -> {name}: status {status}")
        self.expect(name, status, LUMO_OK)
        return status

    def expect(self, what, got, wanted):
        if got != wanted:
            self.failures.append(f"{what}: {got!r}, expected {wanted!r}")

    def result_of(self, name, *arguments):
        result = Int32(-999)
        self.call(name, *arguments, ctypes.byref(result))
        print(f"host  <- {name} answered {result.value}")
        return result.value

    def devices(self, media):
        devices = ctypes.POINTER(List)()
        self.call("lumo_get_recording_devices", media, ctypes.byref(devices))
        items = [devices.contents.items[i] for i in range(devices.contents.count)]
        ids = [item.first[:item.first_length].decode() for item in items]
        names = [item.second[:item.second_length].decode() for item in items]
        self.lumo.lumo_list_free(devices)
        print(f"host  <- recording devices {list(zip(ids, names))}")
        needed = self.lumo.lumo_get_current_recording_device(media, None, 0)
        buffer = ctypes.create_string_buffer(needed + 1)
        self.lumo.lumo_get_current_recording_device(media, buffer, len(buffer))
        print(f"host  <- current recording device {buffer.value.decode()!r} ({needed} bytes)")
        self.expect("the current device is listed", buffer.value.decode() in ids, True)

    def run(self):
        version = self.lumo.lumo_version()
        print(f"host  -> lumo_version: {version >> 16}.{(version >> 8) & 255}.{version & 255}")
        self.control.simc_set_behaviour(1)
        media = ctypes.c_void_p(self.lumo.lumo_create_instance())
        self.expect("a handle", bool(media), True)
        self.call("lumo_set_listener", media, ctypes.byref(self.table), None)
        self.call("lumo_init", media, b"logs", -1, 2)
        self.devices(media)
        self.call("lumo_set_local_view", media, ctypes.c_void_p(0x10))
        self.expect("preview", self.result_of("lumo_start_preview", media), 0)
        info = JoinInfo(ctypes.sizeof(JoinInfo), text(b"a"), text(b"b"), text(b"channel-1"), text(b"d"), text(b"e"),
                        7, text(b"item"))
        self.call("lumo_join_channel", media, ctypes.byref(info))
        # The answer is queued on the engine's thread; stopping that thread delivers
        # it first, so that it has certainly arrived, however the threads ran.
        self.control.simc_stop_engine_threads()
        self.expect("the join answered from the engine's thread", self.joined.is_set(), True)
        self.events, heard = [], self.events
        print("\n".join(heard))
        self.expect("leave", self.result_of("lumo_leave_channel", media), 0)
        self.call("lumo_set_listener", media, None, None)
        self.lumo.lumo_release_instance(media)
        print("host  -> lumo_release_instance")
        self.control.simc_stop_engine_threads()
        self.expect("the join event", any("channel-1" in line for line in heard), True)


def installed_libraries(prefix):
    """The C interface and the stand-in's C control in an install's library folder.

    The C interface is loaded first, so the stand-in engine comes in through
    liblumo_media's own run path, as it does for any host."""
    folders = ["lib", "lib64", f"lib/{sysconfig.get_config_var('MULTIARCH')}"]
    for folder in (pathlib.Path(prefix) / name for name in folders):
        if (folder / "liblumo_media_c.so.1").exists():
            return folder / "liblumo_media_c.so.1", folder / "lumo_media/testkit/liblumo_sim_control.so"
    sys.exit(f"lumo_session.py: no liblumo_media_c.so.1 in {', '.join(folders)} of {prefix}")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--prefix")
    parser.add_argument("libraries", nargs="*")
    arguments = parser.parse_args()
    by_prefix = arguments.prefix is not None and not arguments.libraries
    if not by_prefix and (arguments.prefix is not None or len(arguments.libraries) != 2):
        parser.error("give --prefix PREFIX, or the two libraries")
    libraries = installed_libraries(arguments.prefix) if by_prefix else arguments.libraries
    print(f"host  -> loading {libraries[0]}, then {libraries[1]}")
    session = Session(*(str(library) for library in libraries))
    session.run()
    for failure in session.failures:
        print(f"FAILED: {failure}")
    print("session " + ("failed" if session.failures else "passed"))
    return 1 if session.failures else 0


if __name__ == "__main__":
    sys.exit(main())
