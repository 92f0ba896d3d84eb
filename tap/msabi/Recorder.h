// The Microsoft-ABI tap's recorder: settings, the bounded buffer and the writer
// thread, as the g++ tap's (tap/Recorder.h): calls and events only append a line;
// a full buffer drops lines and counts them; the writer writes them out. A file
// that fails (a short write, a rotation that cannot rename or start a file) ends
// the transcript in whole lines and a note counting every line lost, as the g++
// tap's does; the file it could not rename is never emptied.
#pragma once

#include <stddef.h>

namespace tap::msabi {

// Whether lines are recorded, and whether join texts are in the clear.
bool Recording();
bool ClearTexts();
// Appends the line and a newline, or drops it.
void Append(const char* text, size_t size);
// A note of the tap: "!! <text>" as a line and on the error stream.
void Note(const char* text);
// The folder of the tap's DLL, with its trailing separator.
const char* TapFolder();
// Ends the writer and writes out what is buffered (at unload and exit).
void FinishRecording();

}  // namespace tap::msabi

namespace tap::msabi {

// Called once at load, from the DLL's entry point. The settings beside the DLL
// are read, and the writer started, at the first Recording().
void StartRecorder(void* module);

}  // namespace tap::msabi
