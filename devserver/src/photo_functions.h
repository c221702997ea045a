// Upload functions: presigned targets for a photo's two objects, and the photo's registration
// with its credit charge.
#pragma once

#include "functions.h"

namespace lv {

FunctionReply photoPresign(FunctionCall &call);
FunctionReply photoPresignBatch(FunctionCall &call);
FunctionReply photoCreate(FunctionCall &call);

} // namespace lv
