// Functions of group administration, money, notifications and the account: each checks the
// caller against the group or row it touches.
#pragma once

#include "functions.h"

namespace lv {

FunctionReply groupUpdate(FunctionCall &call); // multipart: groupId with name or avatar
FunctionReply groupDelete(FunctionCall &call);
FunctionReply groupStorageStats(FunctionCall &call);
FunctionReply recordAdView(FunctionCall &call);
FunctionReply notificationDelete(FunctionCall &call);
FunctionReply subscriptionCancel(FunctionCall &call);
FunctionReply subscriptionResume(FunctionCall &call);
FunctionReply userDeleteAccount(FunctionCall &call);
FunctionReply watermarkUpload(FunctionCall &call); // multipart: image
FunctionReply watermarkDelete(FunctionCall &call);

} // namespace lv
