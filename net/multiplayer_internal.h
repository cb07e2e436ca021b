// The multiplayer module as the core and the tests see it: the module entries, and a few
// read-only looks at what it refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/core_data.h"
#include "net/packet.h"

namespace zarvo::net {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();
void Destructor();  // leaves any session
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);

// ---- For tests ----------------------------------------------------------------------------------
int LastDiscardedCode();                   // the last silent failure's code (0: none yet)
PacketFault LastPacketFault();             // why the last refused packet was refused
std::uint64_t RefusedPackets();            // packets and frames refused since the module came up
const std::vector<std::uint8_t>& CurrentPayload();  // the current message's payload bytes
// Sends a packet exactly as given (header included) to a player number (0: all); false when
// the session or the player is missing. Lets tests put packets on the wire that the send
// commands cannot make yet (memblocks, sounds, meshes) or would never make.
bool SendRawPacket(int player, const std::vector<std::uint8_t>& packet, bool guaranteed);
std::uint64_t DroppedUnguaranteed();       // arrivals dropped past the queue bounds
std::uint64_t PeersCutOff();               // peers disconnected for passing the bounds
std::uint64_t DroppedOnPurpose();          // arriving datagrams dropped by the loss setting
int ListenPort();                          // the port this program's session host is bound to (0: none)
// Takes arrivals, joins and departures from the network without taking a message or an event
// (what every message and event query does first).
void ServiceSession();

}  // namespace zarvo::net
