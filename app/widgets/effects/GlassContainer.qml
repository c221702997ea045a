import QtQuick
import Lumivast

// A frosted panel: white at 8 % with a faint white border.
Rectangle {
    id: glass

    default property alias content: inner.data
    property int padding: AppSpacing.md

    implicitWidth: inner.childrenRect.width + 2 * glass.padding
    implicitHeight: inner.childrenRect.height + 2 * glass.padding
    radius: AppRadius.lg
    color: AppTheme.washStrong
    border.width: 1
    border.color: AppTheme.outline

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: glass.padding
    }
}
