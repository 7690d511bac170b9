/*
 * Gives static controls a type of their own; all behaviour, message map included, is CWnd's.
 */
#pragma once
#include "CWnd.h"

class CStatic : public CWnd {};
