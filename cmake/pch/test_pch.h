// Headers that nearly every test program reads, parsed once for all programs of the core layer.
#pragma once

#include "domain_pch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
