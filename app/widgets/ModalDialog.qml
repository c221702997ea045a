import QtQuick
import QtQuick.Controls
import Lumivast

// Every modal window of the app: a barrier over the window, the card (or a bottom sheet, or the
// whole window), its entrance, a header with the title and an optional "×", the keyboard handed
// to `initialFocus` on opening, and a name for screen readers (the title unless
// `accessibleName` says otherwise). Escape and a press on the barrier close it while
// `dismissable`. A dialog puts its own parts in `contentItem`; the header is not among them.
AppPopup {
    id: dialog

    enum Placement {
        Card,
        Sheet,
        FullScreen
    }
    enum Entrance {
        Scale,
        Rise,
        Fade
    }

    property string title
    /// A glyph before the title.
    property string titleIcon
    /// False when the dialog draws its heading itself; the title still names it.
    property bool showHeader: dialog.title !== ""
    /// The heading in the display face (the default) or in the body face.
    property bool displayTitle: true
    property int titleSize: AppTheme.fontDialogTitle
    /// Drawn above the title (an icon tile, a drag handle).
    property Component decoration: null
    property bool headerCentered: false
    /// The "×" at the end of the header.
    property bool closeButton: false
    /// Escape and a press on the barrier close it.
    property bool dismissable: true
    /// Takes the keyboard when the dialog opens.
    property Item initialFocus: null
    property int placement: ModalDialog.Card
    property int entrance: dialog.placement === ModalDialog.Sheet ? ModalDialog.Rise : ModalDialog.Scale
    property int entranceDuration: 250
    /// A fade on closing; none by default, so the answer comes as the dialog goes.
    property int exitDuration: 0
    property real maximumWidth: 420
    property color barrierColor: AppTheme.barrier
    property color borderColor: AppTheme.outline
    /// What a screen reader calls the barrier, where it has a name.
    property string barrierName
    /// The header's "×", or null without one.
    readonly property Item headerCloseButton: dialog.closeButton ? close : null
    // Moves the card during the entrance.
    property real rise: 0

    parent: Overlay.overlay
    modal: true
    focus: true
    x: {
        if (!dialog.parent || dialog.placement !== ModalDialog.Card)
            return 0;
        return (dialog.parent.width - dialog.width) / 2;
    }
    y: {
        if (!dialog.parent || dialog.placement === ModalDialog.FullScreen)
            return 0;
        if (dialog.placement === ModalDialog.Sheet)
            return dialog.parent.height - dialog.height + dialog.rise;
        return (dialog.parent.height - dialog.height) / 2 + dialog.rise;
    }
    width: {
        const room = dialog.parent ? dialog.parent.width : dialog.maximumWidth;
        if (dialog.placement !== ModalDialog.Card)
            return room;
        return Math.min(dialog.maximumWidth, room - 2 * AppSpacing.lg);
    }
    height: dialog.placement === ModalDialog.FullScreen && dialog.parent ? dialog.parent.height : dialog.implicitHeight
    padding: dialog.placement === ModalDialog.FullScreen ? 0 : AppSpacing.lg
    spacing: AppSpacing.md
    topPadding: dialog.showHeader ? dialog.padding + header.height + dialog.spacing : dialog.padding
    closePolicy: dialog.dismissable ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose
    accessibleName: dialog.title

    onAboutToShow: {
        if (dialog.initialFocus)
            dialog.initialFocus.focus = true;
    }
    onOpened: {
        if (dialog.initialFocus)
            dialog.initialFocus.forceActiveFocus(Qt.PopupFocusReason);
    }

    Overlay.modal: Rectangle {
        color: dialog.barrierColor
        Accessible.role: Accessible.Pane
        Accessible.name: dialog.barrierName
        Accessible.ignored: dialog.barrierName === ""
    }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: dialog.entranceDuration
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "scale"
                from: dialog.entrance === ModalDialog.Scale ? 0.95 : 1
                to: 1
                duration: dialog.entrance === ModalDialog.Scale ? dialog.entranceDuration : 0
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "rise"
                from: dialog.entrance !== ModalDialog.Rise ? 0 : dialog.placement === ModalDialog.Sheet ? dialog.height : Math.min(dialog.height * 0.15, 80)
                to: 0
                duration: dialog.entrance === ModalDialog.Rise ? dialog.entranceDuration : 0
                easing.type: Easing.OutCubic
            }
        }
    }
    exit: dialog.exitDuration > 0 ? dialog.fadeOut : null

    readonly property Transition fadeOut: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: dialog.exitDuration
            easing.type: Easing.InCubic
        }
    }

    background: Rectangle {
        color: dialog.placement === ModalDialog.FullScreen ? "black" : dialog.placement === ModalDialog.Sheet ? AppTheme.sheetColor : AppTheme.dialogColor
        radius: dialog.placement === ModalDialog.FullScreen ? 0 : AppTheme.dialogRadius
        border.width: dialog.placement === ModalDialog.Card ? 1 : 0
        border.color: dialog.borderColor

        // Square bottom corners: the sheet sits on the window's edge.
        Rectangle {
            visible: dialog.placement === ModalDialog.Sheet
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    // The header sits beside the content, not in it, so each dialog keeps its own contentItem
    // (its parts are found there). It is a child of the popup's own item, where presses reach
    // it; the frame (background) is stacked below that item, which takes every press first.
    readonly property Item headerItem: Column {
        id: header
        parent: dialog.contentItem ? dialog.contentItem.parent : null
        x: dialog.leftPadding
        y: dialog.padding
        width: dialog.width - dialog.leftPadding - dialog.rightPadding
        visible: dialog.showHeader
        spacing: AppSpacing.md

        Loader {
            anchors.horizontalCenter: dialog.headerCentered ? parent.horizontalCenter : undefined
            active: dialog.decoration !== null
            visible: active
            sourceComponent: dialog.decoration
        }

        Item {
            width: header.width
            height: Math.max(titleRow.implicitHeight, dialog.closeButton ? 40 : 0)

            Row {
                id: titleRow
                x: dialog.headerCentered ? (parent.width - width) / 2 : 0
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppSpacing.sm

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: dialog.titleIcon !== ""
                    name: dialog.titleIcon
                    size: 24
                    color: AppTheme.primary
                }
                AccessibleText {
                    objectName: "dialogTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, header.width - (dialog.titleIcon !== "" ? 24 + titleRow.spacing : 0) - (dialog.closeButton ? close.width + AppSpacing.sm : 0))
                    text: dialog.title
                    elide: Text.ElideRight
                    display: dialog.displayTitle
                    font.weight: dialog.displayTitle ? AppTheme.displayWeight : Font.DemiBold
                    font.pixelSize: dialog.titleSize
                    font.letterSpacing: dialog.displayTitle ? AppTheme.dialogTitleSpacing : 0
                    Accessible.role: Accessible.Heading
                }
            }
            DialogCloseButton {
                id: close
                objectName: "closeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: dialog.closeButton
                enabled: dialog.closeButton
                action: () => dialog.close()
            }
        }
    }
}
