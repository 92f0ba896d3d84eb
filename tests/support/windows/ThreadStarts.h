// Windows test executables: the process exits only once every thread of it has
// started.
//
// GoogleTest starts a thread of its own the first time a thread touches one of
// its thread-local values (SCOPED_TRACE, a reported failure), to watch that thread
// end. When the main thread does so in the last test, the process can reach its
// exit while that watcher is still starting. Under wine 8.0 (32-bit) a thread
// ended at process exit while still starting crashes inside wine's own signal
// handling and takes the whole process down with a segmentation fault, after
// every test has passed; a thread that already runs its own code is ended
// cleanly. So under wine, exit waits until each thread has been announced to
// the modules (DLL_THREAD_ATTACH, sent once the thread's start-up is complete)
// and each departed one is gone.
//
// Linked as an object into every Windows test executable; it registers itself.
#pragma once

namespace lumo_test {

// Threads of this process that the system lists but that do not run their own
// code: not yet announced (a thread created suspended stays so until resumed), or
// already departed (DLL_THREAD_DETACH) and not yet gone.
long ThreadsStartingOrEnding();

// Returns once ThreadsStartingOrEnding() is 0. Waits for good on a thread created
// suspended that nobody resumes.
void WaitForThreadsToSettle();

}  // namespace lumo_test
