// Conversions of the engine's list objects and texts into the host's standard
// strings and vectors. Each Take...List function owns the list it is given: it
// hands the list back with Release() exactly once, also when it holds no item or
// a conversion throws. A null list gives an empty vector and no call.
#pragma once

#include <string>
#include <vector>

#include "engine/OrvoEngine.h"
#include "manager/RtcMediaManager.h"

namespace tessaro::lumo {

// The characters of an engine text up to its NUL; empty if it yields none.
std::string TextOf(const OrvoRTCSdk::String& text);

// A device list: GetCount() read once, then GetItem(i) once for each i from 0 while
// i < count (signed, so a count of zero or less reads nothing). Entries are
// {item.first, item.second}, in index order.
std::vector<ListEntry> TakeDeviceList(OrvoRTCSdk::DeviceList* list);

// A screen-source list: when GetCount() is not 0, entries are read from index 0
// and again while the index is below a fresh GetCount() (unsigned). Each entry
// fetches its item twice: first from the first fetch, second from the second.
std::vector<ListEntry> TakeScreenSourceList(OrvoRTCSdk::ScreenSourceList* list);

}  // namespace tessaro::lumo
