// A home of unsaved typing of the test's own, installed for as long as it lives: the answers one
// test's forms held are not handed to the next test's forms, as a new run of the app starts with
// none in memory. Declared before the forms it serves, so that they find it.
#pragma once

#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"

struct FreshTyping
{
    UnsavedWork home;
    SessionServicesScope scope{SessionServices{.unsaved = &home}};
};
