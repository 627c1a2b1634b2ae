#pragma once
// Entry unpacking: the zlib payload of a container item inflated into a
// file, and the worker of the whole-file kinds ADDREPL and ADDREPM.
#include "rtl/AnsiString.h"
#include "rtl/Exception.h"
#include "rtl/FileStream.h"
#include "updater/engine/ContainerEntry.h"
#include "updater/engine/uExecutor.h"

#include <cstdint>
#include <vector>

// Raised when a payload is not a zlib stream of the expected length: corrupt
// data, a stream cut short inside the container, or more data than expected.
class EZDecompressionError : public Exception { using Exception::Exception; };

// Inflates the zlib stream at position of the job's ContainerStream into
// fileName (created or truncated), through the job's buffers, and
// writes at most expectedSize bytes. True when the stream gave exactly
// expectedSize bytes; false when it ended before (the short file stays).
// Raises EZDecompressionError for a corrupt stream and for one that holds
// more than expectedSize bytes (the file then has the first expectedSize),
// and the file stream's errors when the container cannot be read or the
// file cannot be created or written.
bool InflateEntryToFile(UpdateJob& job, const AnsiString& fileName, uint32_t position, uint32_t expectedSize);
// The same into a file already open for writing, from its position.
bool InflateEntryToStream(UpdateJob& job, TFileStream& out, uint32_t position, uint32_t expectedSize);

// Inflating ahead: a second thread inflates the payloads planned, in their
// order, while the window's thread writes and checks the item before; at
// most 16 MB are in flight. InflateEntryToStream takes a payload from it when
// it is the next one planned, with the same writes, result and errors as
// when inflating it itself (an error stays on its item); a payload asked
// out of order stops the thread, and the rest is inflated on the window's
// thread. While it waits the window answers. Stopping joins the thread.
struct PayloadRef {
    uint32_t Position, Size;
};
void StartInflateAhead(UpdateJob& job, std::vector<PayloadRef> plan);
void StopInflateAhead(UpdateJob& job);

// Replaces targetPath by the unpacked item of entry and proves it by its
// size and sum32 (DstSize, DstSum), one log level below the caller. False
// after its failure lines: a target that cannot be deleted (text 1022 alone),
// a payload that cannot be unpacked (1154), a file that cannot be read (1036)
// or that does not match (1156), each but the first followed by 1006. The
// folder of targetPath must exist; a file that cannot be created raises.
bool UnpackEntryToFile(UpdateJob& job, const ContainerEntry& entry, const AnsiString& targetPath);
