import QtQuick
import QtQuick.Controls
import Lumivast

// A single-line field of the dashboard's dialogs; red border while `invalid`.
TextField {
    id: field

    property bool invalid: false

    height: 48
    color: AppTheme.textPrimary
    placeholderTextColor: AppTheme.textMuted
    font.pixelSize: AppTheme.fontBody
    leftPadding: AppSpacing.md
    rightPadding: AppSpacing.md
    background: Rectangle {
        radius: AppRadius.md
        color: AppTheme.fieldFill
        border.color: field.invalid ? AppTheme.error : field.activeFocus ? AppTheme.fieldFocusBorder : AppTheme.fieldBorder
        border.width: field.activeFocus || field.invalid ? AppTheme.fieldFocusBorderWidth : AppTheme.fieldBorderWidth
    }
}
