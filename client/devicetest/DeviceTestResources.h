#pragma once

// The device test's pictures (":/images/...") are built into the library;
// ensure registers them once.
namespace DeviceTestResources {
void ensure();
}
