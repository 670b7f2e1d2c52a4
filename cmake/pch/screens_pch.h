// Headers that nearly every screen and widget reads, parsed once per target.
#pragma once

#include "domain_pch.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "core/utils/future_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/settings_provider.h"
