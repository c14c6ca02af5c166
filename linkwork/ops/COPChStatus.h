#pragma once
// The live states of the server's fax lines (opcode 189 in; the request goes out with the
// database synchronisation).
class Packet;

class COPChStatus
{
public:
    // While a main window is registered, each state is stored (changing the row of the same card
    // and channel, or added) and shown to the main window (0x86F, with the state valid during
    // the call); without one the states are dropped.
    static void HandleChStatus(Packet* packet);
};
