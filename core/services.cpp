/*
 * Each table is one function-local static, built on first use and shared by every caller.
 */
#include "core/services.h"

namespace zarvo::core {

CameraServices& Cameras() {
  static CameraServices services;
  return services;
}

ObjectServices& Objects() {
  static ObjectServices services;
  return services;
}

}  // namespace zarvo::core
