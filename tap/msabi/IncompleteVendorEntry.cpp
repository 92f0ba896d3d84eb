// The entry point of the incomplete vendor DLL (tests/tap/vendor/IncompleteVendor.cpp
// built for the Microsoft ABI): it has nothing to set up.
extern "C" int __stdcall _DllMainCRTStartup(void* /*module*/, unsigned long /*reason*/, void* /*reserved*/) {
  return 1;
}
