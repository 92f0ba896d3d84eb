// The C interface's listener rule for concurrent callers: a call from outside the
// callbacks returns only after every callback of every table replaced before it
// began has returned, whichever other callers wait at the same time. Gates decide
// the order; the test sees who waits on a table through its gate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "capi/CallGate.h"
#include "capi/TableListener.h"
#include "tests/support/Gate.h"
#include "tests/support/ManagerFixture.h"

namespace tessaro::lumo::capi {

struct CallGateTestPeer {
  static int Waiting(CallGate& gate) {
    const std::lock_guard<std::mutex> lock(gate.mutex_);
    return gate.waiting_;
  }
};

struct TableListenerTestPeer {
  static CallGate& Gate(TableListener& table) { return table.gate_; }
};

namespace {

lumo_event_table TableWithValueEvent(void(LUMO_C_CALL* onValue)(void*, std::int32_t)) {
  lumo_event_table table;
  std::memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_value_event = onValue;
  return table;
}

// Table A's callback replaces A from inside, then stays until the test lets it go.
struct StayingInside {
  RtcManager manager;
  ListenerHolder holder;
  std::shared_ptr<TableListener> replacement;
  lumo_test::Gate inside;
  lumo_test::Gate leave;
  std::atomic<bool> returned{false};
};

void LUMO_C_CALL ReplaceFromInsideAndStay(void* user, std::int32_t /*value*/) {
  auto& scenario = *static_cast<StayingInside*>(user);
  scenario.holder.Replace(scenario.manager, scenario.replacement);
  scenario.inside.Open();
  scenario.leave.Wait();
  scenario.returned.store(true);
}

// A caller from outside on a thread of its own, noting whether A's callback had
// returned when its call did.
class OutsideCaller {
 public:
  OutsideCaller(StayingInside& scenario, std::shared_ptr<TableListener> table)
      : thread_([this, &scenario, table = std::move(table)] {
          scenario.holder.Replace(scenario.manager, table);
          sawCallbackReturned_.store(scenario.returned.load());
          done_.store(true);
        }) {}
  OutsideCaller(const OutsideCaller&) = delete;
  OutsideCaller& operator=(const OutsideCaller&) = delete;
  ~OutsideCaller() { Join(); }

  void Join() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  bool Done() const { return done_.load(); }
  bool SawCallbackReturned() const { return sawCallbackReturned_.load(); }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> sawCallbackReturned_{false};
  std::thread thread_;
};

TEST(ListenerHolderTest, ASecondCallerFromOutsideWaitsForATableReplacedFromInsideThatTheFirstWaitsForToo) {
  StayingInside scenario;
  const lumo_event_table quiet = TableWithValueEvent(nullptr);
  auto a = std::make_shared<TableListener>(TableWithValueEvent(ReplaceFromInsideAndStay), &scenario);
  scenario.replacement = std::make_shared<TableListener>(quiet, nullptr);
  scenario.holder.Replace(scenario.manager, a);
  CallGate& gateOfA = TableListenerTestPeer::Gate(*a);

  std::thread engine([&] { lumo_test::EngineSide(scenario.manager)->OnValueEvent(1); });
  scenario.inside.Wait();  // A is replaced from inside, and its callback stays

  OutsideCaller first(scenario, std::make_shared<TableListener>(quiet, nullptr));
  while (CallGateTestPeer::Waiting(gateOfA) < 1) {
    std::this_thread::yield();
  }
  // The second caller begins once the first has replaced its table and waits.
  OutsideCaller second(scenario, std::make_shared<TableListener>(quiet, nullptr));
  while (CallGateTestPeer::Waiting(gateOfA) < 2 && !second.Done()) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(second.Done()) << "returned while a callback of a table replaced before it began still ran";
  EXPECT_FALSE(first.Done());

  scenario.leave.Open();
  engine.join();
  first.Join();
  second.Join();
  EXPECT_TRUE(first.SawCallbackReturned());
  EXPECT_TRUE(second.SawCallbackReturned());
  scenario.holder.Replace(scenario.manager, nullptr);
}

}  // namespace
}  // namespace tessaro::lumo::capi
