// Arbitrary bytes as a received body: the input drives a sequence of typed reads, seeks and
// length changes over a memory file attached to the input itself, echoes what it read into a
// request, and is read once more as a frame header with its body. Any read outside the input,
// any leak and any broken invariant is a finding.
#include "CMemFileException.h"
#include "CSafeMemFile.h"
#include "FuzzCheck.h"
#include "Packet.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void readBody(const uint8_t* data, size_t size)
{
    // The file never writes to a buffer it wraps with grow step 0, whatever the input says.
    CSafeMemFile in(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), 0);
    CSafeMemFile echo(512);
    for (int step = 0; step < 4096 && in.GetPosition() < in.GetLength(); ++step) {
        try {
            switch (in.ReadUInt8() % 12) {
            case 0: echo.WriteUInt8(in.ReadUInt8()); break;
            case 1: echo.WriteUInt16(in.ReadUInt16()); break;
            case 2: echo.WriteUInt32(in.ReadUInt32()); break;
            case 3: echo.WriteUInt64(in.ReadUInt64()); break;
            case 4: {
                unsigned char hash[16];
                in.ReadHash16(hash);
                echo.WriteHash16(hash);
                break;
            }
            case 5: echo.WriteString(in.ReadString().c_str()); break;
            case 6: echo.WriteLongString(in.ReadString(in.ReadUInt32()).c_str()); break;
            case 7: {
                QString text;
                if (in.ReadString(text))
                    (void)echo.WriteString(text);
                break;
            }
            case 8: {
                QString text;
                if (in.ReadString(in.ReadUInt16(), text))
                    (void)echo.WriteLongString(text);
                break;
            }
            case 9: {
                const long offset = static_cast<int32_t>(in.ReadUInt32());
                in.Seek(offset, in.ReadUInt8() % 4);
                break;
            }
            case 10: {
                // Shorter only: a file over the input cannot grow.
                const unsigned int length = in.ReadUInt16();
                if (length <= in.GetLength())
                    in.SetLength(length);
                break;
            }
            default: {
                unsigned char chunk[64];
                const unsigned int n = in.ReadUInt8() % sizeof chunk;
                echo.Write(chunk, in.Read(chunk, n));
                break;
            }
            }
        } catch (const CMemFileException&) {
            // A seek before the start or past the 32-bit range is refused; reading goes on.
        }
        check(in.GetLength() <= size);
    }

    std::unique_ptr<Packet> request(new Packet(&echo, 0xF3, 150));
    check(echo.GetLength() == 0);
    const unsigned int frameSize = request->GetFrameSize();
    std::unique_ptr<char[]> frame(request->DetachFrame());
    check(static_cast<uint8_t>(frame[0]) == 0xF3 && frameSize == request->size + 6);
}

void readFrame(const uint8_t* data, size_t size)
{
    if (size < 6)
        return;
    Packet packet(reinterpret_cast<const char*>(data));
    const size_t rest = size - 6;
    if (packet.size > rest)
        return;
    packet.pBuffer = new char[packet.size + 1];
    std::memcpy(packet.pBuffer, data + 6, packet.size);
    // The frame assembled from header and body is the input it came from.
    check(packet.GetFrameSize() == packet.size + 6);
    check(std::memcmp(packet.GetFrame(), data, packet.size + 6) == 0);

    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet.pBuffer), packet.size, 0);
    while (body.GetPosition() < body.GetLength())
        body.ReadString();
    check(body.GetPosition() == body.GetLength());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Read texts as code page 936, the multibyte code page with the most to get wrong.
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readBody(data, size);
    readFrame(data, size);
    return 0;
}
