// The sandbox's ad providers, made in sandbox_ads.cpp.
#pragma once

#include <memory>

#include "platform/services/sandbox.h"

namespace cy {

std::unique_ptr<MediationAds> makeSandboxMediation(SandboxServices& s);
std::unique_ptr<SecondNetworkAds> makeSandboxSecondNetwork(SandboxServices& s);
std::unique_ptr<AdFacade> makeSandboxFacade(SandboxServices& s);

}  // namespace cy
