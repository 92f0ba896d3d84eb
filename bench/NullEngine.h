// A do-nothing engine library for the benchmarks: the statics of OrvoEngine, one
// engine, both device managers, one device list and OrvoRTCSdk::String, built
// into the benchmark in place of the tracing stand-in. Every operation returns at
// once with 0, so a figure shows the media manager's own cost.
//
// A String only points at its text, which the benchmark owns and keeps alive; the
// device list hands out the texts the benchmark chose.
#pragma once

#include <string>
#include <vector>

#include "engine/OrvoEngine.h"

namespace lumo_bench {

// The two texts of one item of the device lists.
struct DeviceTexts {
  std::string first;
  std::string second;
};

// The items of every device list from now on; null gives empty lists. The
// vector must outlive the lists handed out.
void SetDeviceListItems(const std::vector<DeviceTexts>* items);

// From now on OrvoEngine::Create answers wrap(the engine) (null: the engine), as
// a library placed between the caller and this engine would.
void WrapCreatedEngines(OrvoRTCSdk::OrvoEngine* (*wrap)(OrvoRTCSdk::OrvoEngine* engine));

}  // namespace lumo_bench
