#pragma once

#include "CSafeMemFile.h"
#include "Records.h"

// Tag record of Audit_s (docs/protocol.md, "Tag records").
class CMAudit
{
public:
    static void ReadAudit(CSafeMemFile& file, Audit_s& record);
    static void WriteAudit(CSafeMemFile& file, const Audit_s& record);
};
