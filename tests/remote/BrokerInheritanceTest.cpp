// The broker inherits its two channel ends and nothing else of its host: the
// client starts it with a list of the handles to hand on. Handles keep their
// values when inherited, so a host handle the broker held would be found at
// the same value there, naming the same object.
#include <windows.h>

#include <gtest/gtest.h>

#include "capi/lumo_media_c.h"
#include "remote/testkit/SimControlRemote.h"

namespace {

TEST(BrokerInheritanceTest, TheBrokerHoldsNoInheritableHandleOfItsHost) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE event = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  lumo_media* media = nullptr;
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  HANDLE broker = OpenProcess(PROCESS_DUP_HANDLE, FALSE, static_cast<DWORD>(simc_broker_process_id()));
  ASSERT_NE(broker, nullptr);
  // The broker's handle of the same value, if it has one, set through a copy.
  HANDLE copy = nullptr;
  if (DuplicateHandle(broker, event, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    SetEvent(copy);
    CloseHandle(copy);
  }
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(broker);
  CloseHandle(event);
}

}  // namespace
