#pragma once
// The handset's soft-key menu bar, built from a menu-bar resource: one button per entry,
// a drop-down menu where the entry has one. Each command goes to the window that owns the bar.
#include "DialogTemplate.h"

#include <QWidget>

#include <functional>

class SoftKeyBar : public QWidget {
public:
    SoftKeyBar(const MenuBarTemplate& tpl, const std::function<void(UINT command)>& onCommand,
               QWidget* parent = nullptr);
};
