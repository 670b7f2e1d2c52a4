// Headers that nearly every test of screens and widgets reads, parsed once for all of them.
#pragma once

#include "screens_pch.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>
