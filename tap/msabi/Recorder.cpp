#include "tap/msabi/Recorder.h"

#include "tap/SettingsText.h"
#include "tap/msabi/Line.h"
#include "tap/msabi/Platform.h"
#include "tap/msabi/TranscriptFile.h"

extern "C" {
__declspec(dllimport) unsigned long __stdcall TlsAlloc();
__declspec(dllimport) void* __stdcall TlsGetValue(unsigned long slot);
__declspec(dllimport) int __stdcall TlsSetValue(unsigned long slot, void* value);
__declspec(dllimport) int __stdcall TryEnterCriticalSection(CriticalSection* section);
}

namespace tap::msabi {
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

SettingsText theSettings;

// Guarded by theFileLock: the other buffer, being written out, the file and the
// failure's account. When the file fails (a full disk, a file-size limit, a
// rotation that cannot rename or start a file), the transcript ends in whole
// lines and a note counting every line lost, lines before it cut to make room
// for it; later lines are only counted, the note rewritten at the end.
CriticalSection theFileLock;
char* theOutgoing = nullptr;
TranscriptFile theFile;
uint64_t theFileBytes = 0;  // the file's whole lines; stopped, where the stop note starts
// A line written, by its start in the file, and the lines it stands for (a drop note: those it counts).
struct LineMark {
  uint64_t at;
  unsigned long long lines;
};
constexpr size_t kLinesKept = 32;  // lines to cut, at most, for the stop note's room
LineMark theKept[kLinesKept] = {};
size_t theKeptNext = 0;
size_t theKeptCount = 0;
unsigned long long theUnnoted = 0;      // lines lost and not yet counted in a line of the file
unsigned long long theNotedAtStop = 0;  // theUnnoted as the stop note in the file counts it
char theStopReason[2 * sizeof theSettings.transcript + 128] = {};  // empty while the transcript goes on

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
  char header[64];
  const int size = _snprintf(header, sizeof header, "# lumo-tap transcript 1 texts=%s\n",
                             theSettings.clearTexts ? "clear" : "hashed");
  if (!theFile.Open(theSettings.transcript, false)) {
    return false;
  }
  if (theFile.Write(header, static_cast<size_t>(size)) != static_cast<size_t>(size)) {
    theFile.Close();  // which leaves errno as the write set it
    return false;
  }
  theFileBytes = static_cast<uint64_t>(size);
  return true;
}

unsigned long long LinesIn(const char* data, size_t size, unsigned long long noted) {
  if (noted != 0) {
    return noted;
  }
  unsigned long long lines = 0;
  for (size_t at = 0; at < size; ++at) {
    lines += data[at] == '\n' ? 1 : 0;
  }
  return lines;
}

void Keep(uint64_t at, unsigned long long lines) {
  theKept[theKeptNext] = {at, lines};
  theKeptNext = (theKeptNext + 1) % kLinesKept;
  theKeptCount += theKeptCount < kLinesKept ? 1 : 0;
}

// Writes the stop note where the whole lines end, cutting the lines before it
// (counted in it) where there is no room for it.
void PutStopNote() {
  static char note[sizeof theStopReason + 128];
  while (theFile.open() && theFile.CutTo(theFileBytes)) {
    const int size =
        _snprintf(note, sizeof note, "%I64u t%d !! tap dropped %I64u lines here: %s; the transcript ends here\n",
                  Micros(), ThreadNumber(), theUnnoted, theStopReason);
    if (size > 0 && theFile.Write(note, static_cast<size_t>(size)) == static_cast<size_t>(size)) {
      theNotedAtStop = theUnnoted;
      return;
    }
    if (theKeptCount == 0) {
      theFile.CutTo(theFileBytes);  // no room even for the note: whole lines only
      return;
    }
    theKeptNext = (theKeptNext + kLinesKept - 1) % kLinesKept;
    --theKeptCount;
    theFileBytes = theKept[theKeptNext].at;
    theUnnoted += theKept[theKeptNext].lines;
  }
}

// Ends the transcript, why said once on the error stream; the caller then
// counts what is lost and puts the stop note.
void Stop(int error, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int size = _vsnprintf(theStopReason, sizeof theStopReason, format, arguments);
  va_end(arguments);
  if (size < 0 || static_cast<size_t>(size) >= sizeof theStopReason) {
    size = static_cast<int>(sizeof theStopReason) - 1;
  }
  theStopReason[size] = '\0';
  _snprintf(theStopReason + size, sizeof theStopReason - static_cast<size_t>(size), " (%s)", ErrorText(error));
  theStopReason[sizeof theStopReason - 1] = '\0';
  static char said[sizeof theStopReason + 80];
  _snprintf(said, sizeof said, "%s; the transcript ends there, later lines are counted as dropped", theStopReason);
  said[sizeof said - 1] = '\0';
  SayOnErrorStream(said);
}

// Renames a full file to <path>.1 and starts a new one; where it cannot, the
// transcript ends in the file it was (never emptied).
bool RotateIfFull(size_t size) {
  if (theFileBytes == 0 || theFileBytes + size <= theSettings.maxBytes || !theFile.regular()) {
    return true;
  }
  theFile.Close();
  static char older[sizeof theSettings.transcript + 3];
  _snprintf(older, sizeof older, "%s.1", theSettings.transcript);
  remove(older);
  if (rename(theSettings.transcript, older) != 0) {
    const int error = LastError();
    theFile.Open(theSettings.transcript, true);  // to say so in it, where it can
    Stop(error, "cannot rename the transcript %s to %s", theSettings.transcript, older);
    return false;
  }
  const uint64_t olderBytes = theFileBytes;
  if (!OpenFile()) {
    const int error = LastError();
    theFile.Open(older, true);
    theFileBytes = olderBytes;
    Stop(error, "cannot start the transcript %s anew", theSettings.transcript);
    return false;
  }
  theKeptCount = 0;
  return true;
}

// Writes whole lines, or one drop note standing for `noted` lines; the caller
// holds theFileLock. What cannot be written is counted, never glued to a later line.
void WriteLocked(const char* data, size_t size, unsigned long long noted) {
  if (size == 0) {
    return;
  }
  if (theStopReason[0] != '\0') {
    theUnnoted += LinesIn(data, size, noted);
    return;
  }
  if (!RotateIfFull(size)) {
    theUnnoted += LinesIn(data, size, noted);
    PutStopNote();
    return;
  }
  const size_t written = theFile.Write(data, size);
  const int error = LastError();
  size_t whole = 0;
  for (size_t at = 0; at < written; ++at) {
    if (data[at] == '\n') {
      Keep(theFileBytes + whole, noted != 0 ? noted : 1);
      whole = at + 1;
    }
  }
  theFileBytes += whole;
  if (whole < size) {
    theUnnoted += LinesIn(data + whole, size - whole, noted);
    Stop(error, "cannot write the transcript %s", theSettings.transcript);
    PutStopNote();
  }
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
  WriteLocked(theOutgoing, size, 0);
  if (dropped != 0) {
    char note[128];
    const int length = _snprintf(note, sizeof note, "%I64u t%d !! tap dropped %I64u lines here: its buffer was full\n",
                                 Micros(), ThreadNumber(), dropped);
    WriteLocked(note, static_cast<size_t>(length), dropped);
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
  if (theBuffer == nullptr || theOutgoing == nullptr) {
    free(theBuffer);
    free(theOutgoing);
    theBuffer = theOutgoing = nullptr;
    SayOnErrorStream("cannot take the memory of the transcript's buffers; forwarding without recording");
    return;
  }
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
    if (theStopReason[0] != '\0' && theUnnoted != theNotedAtStop) {
      PutStopNote();  // counting what came after the transcript ended
    }
    theFile.Close();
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

}  // namespace tap::msabi
