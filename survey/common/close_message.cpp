/*
 * Gives each program that registers the shared name the same message number.
 */
#include "close_message.h"

namespace survey {

UINT RegisterCloseMessage()
{
    return RegisterWindowMessageW(kCloseMessageName);
}

}  // namespace survey
