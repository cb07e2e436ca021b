// What an input backend supplies to the input layer. The layer keeps what every backend shares
// (which devices are open and acquired, the motion and wheel turn gathered between reads); a
// backend reads its platform's keys and buttons. Included by input.cpp and the backends only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/input/input.h"
#include "platform/window/window.h"

namespace zarvo::platform::input {

class Backend {
 public:
  virtual ~Backend() = default;

  // ---- Devices --------------------------------------------------------------------------------
  virtual OpenResult open(Device device) = 0;
  virtual void close(Device device) = 0;
  virtual bool acquire(Device device) = 0;

  // ---- Reads ----------------------------------------------------------------------------------
  // The keys held (`keys` comes cleared); false when the platform withholds the keyboard.
  virtual bool readKeys(KeyTable& keys) = 0;
  // The buttons held (`buttons` comes cleared); false when the platform withholds the mouse.
  virtual bool readButtons(std::uint8_t (&buttons)[4]) = 0;

  // ---- Raw input ------------------------------------------------------------------------------
  // A key or button from the input script or a test control.
  virtual void feel(const window::RawInput& input) = 0;
};

// Backend makers of the bootstrap table; null when the backend cannot start here.
std::unique_ptr<Backend> MakeSdlBackend();
std::unique_ptr<Backend> MakeVirtualBackend();

}  // namespace zarvo::platform::input
