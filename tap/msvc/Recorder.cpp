#include "tap/msvc/Recorder.h"

#include "tap/SettingsText.h"
#include "tap/msvc/Line.h"
#include "tap/msvc/Platform.h"

extern "C" {
__declspec(dllimport) unsigned long __stdcall TlsAlloc();
__declspec(dllimport) void* __stdcall TlsGetValue(unsigned long slot);
__declspec(dllimport) int __stdcall TlsSetValue(unsigned long slot, void* value);
__declspec(dllimport) int __stdcall TryEnterCriticalSection(CriticalSection* section);
}

namespace tap::msvc {
namespace {

constexpr unsigned long kWriterPeriodMilliseconds = 20;
constexpr unsigned long kStandardError = static_cast<unsigned long>(-12);

// Guarded by theBufferLock: the buffer lines are appended to, and the drops.
CriticalSection theBufferLock;
char* theBuffer = nullptr;
size_t theSize = 0;
unsigned long long theDropped = 0;
unsigned long long theDroppedNoted = 0;
bool theStopping = false;

// Guarded by theFileLock: the other buffer, being written out, and the file.
CriticalSection theFileLock;
char* theOutgoing = nullptr;
TapFile* theFile = nullptr;
size_t theFileBytes = 0;

SettingsText theSettings;
volatile long theRecording = 0;
volatile long theStarted = 0;
void* theWake = nullptr;
unsigned long theThreadSlot = 0;
long theThreads = 0;  // guarded by theBufferLock
long long theStart = 0;
long long theFrequency = 1;
char theFolder[520] = {};

// The settings (tap/SettingsText.h): the file's lines, then the environment's.
void ReadSettings() {
  char path[600];
  _snprintf(path, sizeof path, "%sOrvoRTCSdk.tap.ini", theFolder);
  if (TapFile* file = fopen(path, "r")) {
    char line[600];
    while (fgets(line, sizeof line, file) != nullptr) {
      ApplySettingsLine(theSettings, line);
    }
    fclose(file);
  }
  ApplySettingsEnvironment(theSettings, [](const char* name) -> const char* { return getenv(name); });
}

bool OpenFile() {
  theFile = fopen(theSettings.transcript, "wb");
  if (theFile == nullptr) {
    return false;
  }
  char header[64];
  const int size = _snprintf(header, sizeof header, "# lumo-tap transcript 1 texts=%s\n",
                             theSettings.clearTexts ? "clear" : "hashed");
  theFileBytes = fwrite(header, 1, static_cast<size_t>(size), theFile);
  return true;
}

// The caller holds theFileLock.
void WriteLocked(const char* data, size_t size) {
  if (size == 0 || theFile == nullptr) {
    return;
  }
  if (theFileBytes > 0 && theFileBytes + size > theSettings.maxBytes) {
    fclose(theFile);
    char older[600];
    _snprintf(older, sizeof older, "%s.1", theSettings.transcript);
    remove(older);
    rename(theSettings.transcript, older);
    OpenFile();
    if (theFile == nullptr) {
      return;
    }
  }
  theFileBytes += fwrite(data, 1, size, theFile);
}

// Takes the appended lines and writes them out; the caller holds theFileLock.
void WriteOutLocked() {
  size_t size = 0;
  unsigned long long dropped = 0;
  EnterCriticalSection(&theBufferLock);
  char* full = theBuffer;
  theBuffer = theOutgoing;
  theOutgoing = full;
  size = theSize;
  theSize = 0;
  dropped = theDropped - theDroppedNoted;
  theDroppedNoted = theDropped;
  LeaveCriticalSection(&theBufferLock);
  WriteLocked(theOutgoing, size);
  if (dropped != 0) {
    char note[128];
    const int length = _snprintf(note, sizeof note, "%I64u t%d !! tap dropped %I64u lines here: its buffer was full\n",
                                 Micros(), ThreadNumber(), dropped);
    WriteLocked(note, static_cast<size_t>(length));
  }
  if (theFile != nullptr) {
    fflush(theFile);
  }
}

unsigned long __stdcall RunWriter(void* /*argument*/) {
  while (true) {
    WaitForSingleObject(theWake, kWriterPeriodMilliseconds);
    EnterCriticalSection(&theBufferLock);
    const bool stopping = theStopping;
    LeaveCriticalSection(&theBufferLock);
    if (stopping) {
      return 0;
    }
    EnterCriticalSection(&theFileLock);
    WriteOutLocked();
    LeaveCriticalSection(&theFileLock);
  }
}

void Start() {
  ReadSettings();
  if (theSettings.transcript[0] == '\0') {
    return;
  }
  if (!OpenFile()) {
    char said[700];
    _snprintf(said, sizeof said, "cannot write the transcript %s; forwarding without recording",
              theSettings.transcript);
    SayOnErrorStream(said);
    return;
  }
  theBuffer = static_cast<char*>(malloc(theSettings.bufferBytes));
  theOutgoing = static_cast<char*>(malloc(theSettings.bufferBytes));
  theWake = CreateEventA(nullptr, 0, 0, nullptr);
  theRecording = 1;
  CloseHandle(CreateThread(nullptr, 0, RunWriter, nullptr, 0, nullptr));
}

}  // namespace

void StartRecorder(void* module) {
  InitializeCriticalSection(&theBufferLock);
  InitializeCriticalSection(&theFileLock);
  theThreadSlot = TlsAlloc();
  QueryPerformanceFrequency(&theFrequency);
  QueryPerformanceCounter(&theStart);
  GetModuleFileNameA(module, theFolder, sizeof theFolder);
  size_t slash = strlen(theFolder);
  while (slash > 0 && theFolder[slash - 1] != '\\' && theFolder[slash - 1] != '/') {
    --slash;
  }
  theFolder[slash] = '\0';
}

bool Recording() {
  // Started on first use, not at load: the C runtime's files are not for DllMain.
  if (theStarted == 0) {
    EnterCriticalSection(&theFileLock);
    if (theStarted == 0) {
      Start();
      theStarted = 1;
    }
    LeaveCriticalSection(&theFileLock);
  }
  return theRecording != 0;
}
bool ClearTexts() { return theSettings.clearTexts; }
const char* TapFolder() { return theFolder; }

void Append(const char* text, size_t size) {
  if (!Recording()) {
    return;
  }
  bool wake = false;
  EnterCriticalSection(&theBufferLock);
  const size_t capacity = theSettings.bufferBytes;
  if (theSize + size + 1 > capacity) {
    ++theDropped;
  } else {
    memcpy(theBuffer + theSize, text, size);
    theBuffer[theSize + size] = '\n';
    wake = theSize <= capacity / 2 && theSize + size + 1 > capacity / 2;
    theSize += size + 1;
  }
  LeaveCriticalSection(&theBufferLock);
  if (wake) {
    SetEvent(theWake);
  }
}

void Note(const char* text) {
  SayOnErrorStream(text);
  Line line;
  line.Add("!! %s", text).Commit();
}

void FinishRecording() {
  if (theRecording == 0) {
    return;
  }
  theRecording = 0;
  EnterCriticalSection(&theBufferLock);
  theStopping = true;
  LeaveCriticalSection(&theBufferLock);
  // Never waits for the writer: at unload the loader lock is held. Where the
  // writer was stopped in the middle of a write, its lines stay unwritten.
  if (TryEnterCriticalSection(&theFileLock) != 0) {
    WriteOutLocked();
    fclose(theFile);
    theFile = nullptr;
    LeaveCriticalSection(&theFileLock);
  }
}

uint64_t Micros() {
  long long now = 0;
  QueryPerformanceCounter(&now);
  const long long elapsed = now - theStart;
  return static_cast<uint64_t>(elapsed / theFrequency * 1000000 + elapsed % theFrequency * 1000000 / theFrequency);
}

int ThreadNumber() {
  void* number = TlsGetValue(theThreadSlot);
  if (number == nullptr) {
    EnterCriticalSection(&theBufferLock);
    number = reinterpret_cast<void*>(static_cast<uintptr_t>(++theThreads));
    LeaveCriticalSection(&theBufferLock);
    TlsSetValue(theThreadSlot, number);
  }
  return static_cast<int>(reinterpret_cast<uintptr_t>(number));
}

void SayOnErrorStream(const char* text) {
  char said[800];
  const int size = _snprintf(said, sizeof said, "lumo tap: %s\n", text);
  unsigned long written = 0;
  WriteFile(GetStdHandle(kStandardError), said, static_cast<unsigned long>(size), &written, nullptr);
}

}  // namespace tap::msvc
