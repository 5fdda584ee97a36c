// The library's entry point; a build without this file lacks it.

#include "nemo/NemoSdkImpl.h"

extern "C" NEMO_API NemoSDK::INemoSDK *getNemoSdkInstance()
{
    return &nemosim::NemoSdkImpl::instance();
}
