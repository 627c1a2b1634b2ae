#pragma once
// A test folder's files as the disk image a power-loss model starts from
// (PowerLossModel.h), and an image the model gives laid back into it.
#include "PowerLossModel.h"
#include "TempFolder.h"

// The folder's files (not its subfolders' files).
DiskImage ImageOf(const TempFolder& dir);
// The folder made to hold exactly the image's files.
void Lay(const TempFolder& dir, const DiskImage& image);
