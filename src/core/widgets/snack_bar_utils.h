#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace velun {

// Success, warning and error messages at the bottom of the window. A message for a screen
// that is no longer shown (closed, popped) is dropped.
class SnackBarUtils {
public:
    static constexpr QRgb successColor = 0xFF4CAF50;
    static constexpr QRgb warningColor = 0xFFFF9800;
    static constexpr QRgb errorColor = 0xFFF44336;

    static void showSuccessSnackBar(QWidget* context, const QString& message);
    static void showWarningSnackBar(QWidget* context, const QString& message);
    static void showErrorSnackBar(QWidget* context, const QString& message);
};

} // namespace velun
