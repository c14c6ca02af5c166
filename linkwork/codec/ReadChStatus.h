#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of a channel's state; the server only sends it, so there is no writer.
void ReadChStatus(CSafeMemFile& file, ChStatus_s& record);
