#pragma once
// The update engine's state for one run, and the run of its two phases.
#include "rtl/AnsiString.h"
#include "rtl/FileStream.h"
#include "rtl/Handle.h"
#include "rtl/StringList.h"
#include "updater/engine/ContainerEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The buffers every item of a run is inflated through.
struct InflateBuffers {
    std::vector<unsigned char> Input, Output;
};

class InflateAhead;

struct UpdateJob {
    std::unique_ptr<TFileStream> ContainerStream;
    std::unique_ptr<TFileStream> RecoveryStream; // closed by the main window
    uint16_t BuildCount = 0;
    std::vector<uint32_t> Builds;
    std::vector<uint32_t> ItemWords;
    std::vector<ContainerEntry> EntryList;
    std::unique_ptr<TStringList> ItemNames;
    bool SupplementMode = false;
    AnsiString ModeName;
    AnsiString ProductDir;
    AnsiString DestDir;
    AnsiString LinkName;
    AnsiString CfgPath;
    AnsiString MainExePath;
    AnsiString ContainerPath;
    uint32_t InstalledBuild = 0;
    AnsiString TargetVersion;
    AnsiString SourceVersion;
    AnsiString InstalledEdition;
    uint32_t ItemHeaderSize = 0;
    uint32_t BackupSpace = 0;
    uint32_t GrowthSpace = 0;
    bool RunCancelled = false;
    bool RunFailed = false;
    std::unique_ptr<TStringList> FolderFiles;
    bool CleanCopy = false;
    bool NoAutoSave = false;
    InflateBuffers Inflate;
    std::shared_ptr<InflateAhead> Ahead; // the second thread inflating, while the items run
};

// The run's files in the package folder, named for the target version
// once the container's index is read.
extern AnsiString RecoveryFileName;
extern AnsiString ProtocolFileName;
// The run's named mutexes, owned here alone: this updater's own, held from
// the preparation until the window goes, and the package's main program's,
// held while the package changes and let go before the package is started.
extern UniqueHandle UpdateMutex;
extern UniqueHandle ProductMutex;
// How often a run's step-by-step loops let the window answer the user.
constexpr DWORD RunPumpIntervalMs = 100;

// A step's failure: the detail as an error line, then the failure line.
// Always false, for the step to return.
bool LogFailure(const AnsiString& detail);

void InitUpdateJob(UpdateJob& job);
void FreeUpdateJob(UpdateJob& job);

bool PrepareUpdate(UpdateJob& job, const AnsiString& containerPath);
bool PerformUpdate(UpdateJob& job);

// The phases a run goes through; the program always runs the real ones.
struct UpdatePhases {
    std::function<bool(UpdateJob&, const AnsiString&)> Prepare = PrepareUpdate;
    std::function<bool(UpdateJob&)> Perform = PerformUpdate;
};

// The whole run: true on success, or on a cancel after which the phase in
// progress still reported success.
bool RunUpdate(UpdateJob& job, const AnsiString& containerPath, const UpdatePhases& phases = {});
