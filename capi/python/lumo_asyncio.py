#!/usr/bin/python3
"""An asyncio host on lumo_media_c through ctypes: queued delivery on the loop's thread.

    lumo_asyncio.py LUMO_MEDIA_C_LIBRARY SIM_CONTROL_LIBRARY

The queue's descriptor is registered with loop.add_reader; each time it polls
readable the loop calls lumo_dispatch_events, which runs the callbacks on the
loop's thread. The stand-in engine answers the join from an engine thread of its
own; the callback for the remote user shows that user's view from inside.
Prints a transcript and exits 0 only when every event came on the loop's thread
and every answer was the expected one.
"""

import asyncio
import ctypes
import os
import sys
import threading

from lumo_session import CALLBACK_NAMES, CALLBACK_TYPES, JoinInfo, Int32, text

LUMO_OK = 0
LUMO_DELIVERY_QUEUED = 1
LUMO_QUEUE_EVENTS_DEFAULT = 1024
LUMO_QUEUE_BYTES_DEFAULT = 1024 * 1024


class QueuedEventTable(ctypes.Structure):
    """The event table with its second version's delivery fields."""
    _fields_ = [("size", ctypes.c_uint32)] + [
        (name, CALLBACK_TYPES.get(name, ctypes.c_void_p)) for name in CALLBACK_NAMES] + [
        ("delivery", Int32), ("queue_events", Int32), ("queue_bytes", Int32), ("notify_window", ctypes.c_void_p),
        ("notify_message", ctypes.c_uint32)]


class DispatchCounts(ctypes.Structure):
    _fields_ = [("delivered", Int32), ("dropped", ctypes.c_uint64), ("discarded", ctypes.c_uint64)]


class AsyncioHost:
    def __init__(self, library_path, control_path):
        self.lumo = ctypes.CDLL(library_path)
        self.control = ctypes.CDLL(control_path)
        self.lumo.lumo_create_instance.restype = ctypes.c_void_p
        self.media = ctypes.c_void_p(self.lumo.lumo_create_instance())
        self.failures = []
        self.loop_thread = threading.get_ident()
        self.heard = []
        self.done = None
        # Kept alive as long as the table is registered.
        self.table = QueuedEventTable(ctypes.sizeof(QueuedEventTable))
        self.table.on_join_channel_result = CALLBACK_TYPES["on_join_channel_result"](self.on_join)
        self.table.on_user_value_event_a = CALLBACK_TYPES["on_user_value_event_a"](self.on_user)
        self.table.delivery = LUMO_DELIVERY_QUEUED
        self.table.queue_events = LUMO_QUEUE_EVENTS_DEFAULT
        self.table.queue_bytes = LUMO_QUEUE_BYTES_DEFAULT

    def expect(self, what, got, wanted):
        if got != wanted:
            self.failures.append(f"{what}: {got!r}, expected {wanted!r}")

    def thread(self):
        return "the loop's thread" if threading.get_ident() == self.loop_thread else "ANOTHER THREAD"

    def on_join(self, _user, result, channel, length, elapsed):
        print(f"event -> on_join_channel_result({result}, {channel[:length]!r}, {elapsed}) on {self.thread()}")
        self.expect("the join result's thread", self.thread(), "the loop's thread")
        self.expect("the join result", result, 0)
        self.arrived()

    def on_user(self, _user, user_id, length, value):
        print(f"event -> on_user_value_event_a({user_id[:length]!r}, {value}) on {self.thread()}")
        self.expect("the remote user's thread", self.thread(), "the loop's thread")
        # On the loop's thread: the library may be called right here.
        shown = Int32(-1)
        self.expect("set the remote view",
                    self.lumo.lumo_set_remote_view(self.media, user_id, length, ctypes.c_void_p(0x2000)), LUMO_OK)
        self.expect("show the remote video",
                    self.lumo.lumo_show_remote_video(self.media, user_id, length, ctypes.byref(shown)), LUMO_OK)
        print(f"host  -> lumo_show_remote_video({user_id[:length]!r}) from the callback: {shown.value}")
        self.arrived()

    def arrived(self):
        self.heard.append(self.thread())
        if len(self.heard) == 2 and not self.done.done():
            self.done.set_result(None)

    def on_readable(self):
        counts = DispatchCounts()
        status = self.lumo.lumo_dispatch_events(self.media, 16, 0, ctypes.byref(counts))
        self.expect("dispatch", status, LUMO_OK)
        print(f"loop  -> readable: {counts.delivered} delivered, {counts.dropped} dropped, "
              f"{counts.discarded} discarded")

    async def run(self):
        loop = asyncio.get_running_loop()
        self.done = loop.create_future()
        self.control.simc_set_behaviour(1)
        self.expect("set the listener", self.lumo.lumo_set_listener(self.media, ctypes.byref(self.table), None),
                    LUMO_OK)
        fd = ctypes.c_int(-1)
        self.expect("the descriptor", self.lumo.lumo_get_event_handle(self.media, ctypes.byref(fd)), LUMO_OK)
        loop.add_reader(fd.value, self.on_readable)
        self.expect("init", self.lumo.lumo_init(self.media, b"logs", -1, 1), LUMO_OK)
        info = JoinInfo(ctypes.sizeof(JoinInfo), text(b""), text(b""), text(b"asyncio-room"), text(b""), text(b""),
                        0, text(b""))
        self.expect("join", self.lumo.lumo_join_channel(self.media, ctypes.byref(info)), LUMO_OK)
        print("host  -> lumo_join_channel('asyncio-room'): the answer comes from an engine thread, queued")
        await self.done
        loop.remove_reader(fd.value)
        os.close(fd.value)
        self.control.simc_stop_engine_threads()
        self.lumo.lumo_set_listener(self.media, None, None)
        self.lumo.lumo_release_instance(self.media)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    host = AsyncioHost(sys.argv[1], sys.argv[2])
    asyncio.run(host.run())
    for failure in host.failures:
        print(f"FAILED: {failure}")
    print(("FAILED" if host.failures else "PASSED") + f": {len(host.heard)} events on the loop's thread")
    return 1 if host.failures else 0


if __name__ == "__main__":
    sys.exit(main())
