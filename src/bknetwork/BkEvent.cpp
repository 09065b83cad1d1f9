/*
 * Frees the owned event through its reactor, which must outlive it.
 */
#include "BkEvent.h"

BkEvent::~BkEvent() { m_reactor->FreeEvent(m_event); }
