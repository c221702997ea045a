import QtQuick
import QtQuick.Controls
import Lumivast

// The question an opened invite link asks before anything is joined: "Join" or "Not now".
// Escape, the barrier and "Not now" all decline. `question` names the code, since the group
// itself is known only after joining. It answers once per opening.
ModalDialog {
    id: dialog

    property string question
    property bool answered: false

    signal join
    signal notNow

    function answer(joining) {
        if (dialog.answered)
            return;
        dialog.answered = true;
        dialog.close();
        if (joining)
            dialog.join();
        else
            dialog.notNow();
    }

    title: "Join a group?"
    titleIcon: "group_add"
    // The keyboard starts on the answer that changes nothing.
    initialFocus: notNowButton
    accessibleDescription: dialog.question

    onAboutToShow: dialog.answered = false
    onClosed: dialog.answer(false)

    contentItem: Column {
        spacing: AppSpacing.md

        AccessibleText {
            objectName: "inviteQuestion"
            width: parent.width
            text: dialog.question
            wrapMode: Text.WordWrap
            color: AppTheme.textSecondary
        }

        PrimaryButton {
            objectName: "inviteJoinButton"
            width: parent.width
            height: AppTheme.buttonHeight
            text: "Join"
            action: () => dialog.answer(true)
        }
        SecondaryButton {
            id: notNowButton
            objectName: "inviteNotNowButton"
            width: parent.width
            height: AppTheme.buttonHeight
            text: "Not now"
            action: () => dialog.answer(false)
        }
    }
}
