import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 1000
    height: 760

    Component {
        id: panelComponent

        DesktopUploadStatus {
            anchors.fill: parent
        }
    }
    Component {
        id: pipelineComponent

        UploadStatusView {
            anchors.fill: parent
            focus: true
        }
    }

    // Stands before the panel in the Tab order, as the screen's content does in the shell.
    Rectangle {
        id: content
        objectName: "content"
        width: 10
        height: 10
        activeFocusOnTab: true
    }

    function repeat(status, count) {
        const list = [];
        for (let i = 0; i < count; ++i)
            list.push(status);
        return list;
    }

    TestCase {
        name: "UploadStatus"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null;
            if (item.objectName === name)
                return item;
            const children = item.children || [];
            for (let i = 0; i < children.length; ++i) {
                const found = findNamed(children[i], name);
                if (found)
                    return found;
            }
            if (item.contentItem && item.contentItem !== item)
                return findNamed(item.contentItem, name);
            return null;
        }

        /// The popup named `name` declared in `item`.
        function popupNamed(item, name) {
            for (let i = 0; i < item.data.length; ++i) {
                if (item.data[i].objectName === name)
                    return item.data[i];
            }
            return null;
        }

        /// Every item under `item` whose accessible role is one a user presses.
        function pressables(item, out) {
            if (!item)
                return out;
            if (item.visible && item.Accessible.role === Accessible.Button)
                out.push(item);
            const children = item.children || [];
            for (let i = 0; i < children.length; ++i)
                pressables(children[i], out);
            return out;
        }

        function makePanel() {
            const panel = createTemporaryObject(panelComponent, scene);
            verify(panel);
            tryCompare(panel, "shown", true);
            return panel;
        }

        function init() {
            StatusTest.clear();
        }

        function cleanup() {
            StatusTest.clear();
        }

        function test_summary_data() {
            return [{
                    "tag": "uploading",
                    "statuses": repeat("completed", 2).concat(repeat("pending", 3)),
                    "history": 0,
                    "name": "2/5 photos, 40%",
                    "actions": ["uploadStatusCancel"],
                    "progress": "40%"
                }, {
                    "tag": "finished with a failure",
                    "statuses": repeat("completed", 5).concat(["upload_failed"]),
                    "history": 0,
                    "name": "5 completed, 1 failed",
                    "actions": ["uploadStatusDismiss"],
                    "progress": ""
                }, {
                    "tag": "finished with skipped and cancelled",
                    "statuses": ["completed", "duplicate", "cancelled", "completed"],
                    "history": 0,
                    "name": "2 completed, 1 skipped · 1 cancelled",
                    "actions": ["uploadStatusDismiss"],
                    "progress": ""
                }, {
                    "tag": "left by an earlier run",
                    "statuses": repeat("pending", 3),
                    "history": 0,
                    "name": "3 photos pending upload",
                    "actions": ["uploadStatusContinue"],
                    "progress": "Starting"
                }, {
                    "tag": "history only",
                    "statuses": [],
                    "history": 1,
                    "name": "Recent Uploads",
                    "actions": [],
                    "progress": ""
                }];
        }
        function test_summary(data) {
            if (data.history > 0)
                StatusTest.addHistory("Goa Trip 2026", 4);
            if (data.statuses.length > 0)
                StatusTest.seed(data.statuses);
            const panel = makePanel();
            const summary = findNamed(panel, "uploadStatusSummary");
            compare(summary.Accessible.name, data.name);
            compare(summary.Accessible.role, Accessible.Button);
            compare(summary.Accessible.description, "Show details");
            const all = ["uploadStatusCancel", "uploadStatusDismiss", "uploadStatusContinue"];
            const names = {
                "uploadStatusCancel": "Cancel all uploads",
                "uploadStatusDismiss": "Dismiss",
                "uploadStatusContinue": "Continue uploads"
            };
            for (const name of all) {
                const action = findNamed(panel, name);
                compare(action.visible, data.actions.indexOf(name) >= 0, name);
                compare(action.Accessible.name, names[name]);
            }
            const bar = findNamed(panel, "uploadStatusProgress");
            compare(bar.visible, data.progress !== "");
            if (data.progress !== "")
                compare(bar.Accessible.name, data.progress);
            // Every control a user can press has a name.
            for (const control of pressables(panel, []))
                verify(control.Accessible.name !== "", control.objectName);
        }

        function test_expandedDetailsAreNamed() {
            StatusTest.addHistory("Goa Trip 2026", 4);
            StatusTest.seed(repeat("completed", 2).concat(["upload_failed"]));
            const panel = makePanel();
            const summary = findNamed(panel, "uploadStatusSummary");
            summary.forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(panel.controller, "expanded", true);
            compare(summary.Accessible.description, "Collapse");
            const failed = findNamed(panel, "failedUploads");
            verify(failed);
            tryCompare(failed, "count", 1);
            const row = failed.itemAtIndex(0);
            const names = pressables(row, []).map(control => control.Accessible.name).sort();
            compare(names, ["Retry this upload: photo_2.jpg", "Show in Explorer: photo_2.jpg"]);
            compare(findNamed(panel, "retryAllFailed").Accessible.name, "Retry All");
            compare(findNamed(panel, "openUploadPipeline").Accessible.name, "Open Upload Pipeline");
            for (const control of pressables(panel, []))
                verify(control.Accessible.name !== "", control.objectName);
            // "Clear" empties the recent uploads, which hide; the keyboard moves on, not with them.
            const clearHistory = findNamed(panel, "clearUploadHistory");
            clearHistory.forceActiveFocus();
            keyClick(Qt.Key_Space);
            tryVerify(() => !clearHistory.visible);
            const holder = panel.Window.activeFocusItem;
            verify(holder && holder.visible && holder.activeFocusOnTab, String(holder));
            // Space collapses it again.
            summary.forceActiveFocus();
            keyClick(Qt.Key_Space);
            tryCompare(panel.controller, "expanded", false);
        }

        function test_shortcutAndTabReachThePanel() {
            StatusTest.seed(repeat("completed", 5).concat(["upload_failed"]));
            const panel = makePanel();
            content.forceActiveFocus();
            keyClick(Qt.Key_U, Qt.ControlModifier | Qt.ShiftModifier);
            const summary = findNamed(panel, "uploadStatusSummary");
            tryVerify(() => summary.activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findNamed(panel, "uploadStatusDismiss").activeFocus);
            // Hidden actions are skipped.
            keyClick(Qt.Key_Backtab);
            verify(summary.activeFocus);
        }

        function test_dismissDialogByKeyboard() {
            StatusTest.seed(repeat("completed", 5).concat(["upload_failed"]));
            const panel = makePanel();
            const dismiss = findNamed(panel, "uploadStatusDismiss");
            const dialog = popupNamed(panel, "dismissUploadsDialog");
            verify(dialog);
            dismiss.forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(dialog, "opened", true);
            compare(dialog.accessibleName, "Dismiss?");
            compare(dialog.accessibleDescription, panel.controller.dismissQuestion);
            // Escape answers "no": the failed batch stays.
            keyClick(Qt.Key_Escape);
            tryCompare(dialog, "visible", false);
            compare(StatusTest.engineItems(), 6);
            compare(panel.controller.summaryDetail, "1 failed");
            // Space opens it again; the keyboard starts on the harmless answer, Tab moves on.
            dismiss.forceActiveFocus();
            keyClick(Qt.Key_Space);
            tryCompare(dialog, "opened", true);
            const cancel = findNamed(dialog.contentItem, "cancelButton");
            const confirm = findNamed(dialog.contentItem, "confirmButton");
            tryVerify(() => cancel.activeFocus);
            compare(cancel.Accessible.name, "Cancel");
            compare(confirm.Accessible.name, "Dismiss");
            keyClick(Qt.Key_Tab);
            verify(confirm.activeFocus);
            keyClick(Qt.Key_Return);
            tryCompare(dialog, "visible", false);
            compare(StatusTest.engineItems(), 0);
            compare(panel.controller.total, 0);
        }

        function test_cancelDialogByKeyboard() {
            StatusTest.seed(repeat("completed", 2).concat(repeat("pending", 3)));
            const panel = makePanel();
            const cancelAll = findNamed(panel, "uploadStatusCancel");
            const dialog = popupNamed(panel, "cancelUploadsDialog");
            verify(dialog);
            cancelAll.forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(dialog, "opened", true);
            compare(dialog.accessibleName, "Cancel Uploads?");
            compare(dialog.accessibleDescription, panel.controller.cancelQuestion);
            verify(panel.controller.cancelQuestion !== "");
            keyClick(Qt.Key_Escape);
            tryCompare(dialog, "visible", false);
            compare(panel.controller.pending, 3);
            compare(panel.controller.summaryText, "2/5 photos");
            cancelAll.forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(dialog, "opened", true);
            const confirm = findNamed(dialog.contentItem, "confirmButton");
            compare(confirm.Accessible.name, "Cancel All");
            compare(findNamed(dialog.contentItem, "cancelButton").Accessible.name, "Keep Uploading");
            keyClick(Qt.Key_Tab);
            verify(confirm.activeFocus);
            keyClick(Qt.Key_Space);
            tryCompare(dialog, "visible", false);
            tryCompare(panel.controller, "cancelled", 3);
            compare(findNamed(panel, "uploadStatusSummary").Accessible.name, "2 completed, 3 cancelled");
        }

        function test_pipelineCountsBannersAndGridOrder() {
            StatusTest.seed(["pending", "completed", "completed", "upload_failed", "cancelled", "duplicate", "pending"]);
            const view = createTemporaryObject(pipelineComponent, scene);
            verify(view);
            const counts = findNamed(view, "pipelineCounts");
            verify(counts.visible);
            const spoken = [];
            for (let i = 0; i < counts.children.length; ++i)
                if (counts.children[i].Accessible.name)
                    spoken.push(counts.children[i].Accessible.name);
            compare(spoken, ["TOTAL 7", "UPLOADING 0", "DONE 3", "FAILED 1"]);
            const failures = findNamed(view, "uploadFailuresBanner");
            verify(failures.visible);
            compare(failures.title, "1 upload failed");
            verify(!findNamed(view, "faceFailuresBanner").visible);

            // Failed first, then the waiting ones oldest first, then the rest.
            const grid = findNamed(view, "uploadItemGrid");
            verify(grid);
            tryCompare(grid, "count", 4);
            const order = [];
            for (let i = 0; i < grid.count; ++i) {
                const cell = grid.itemAtIndex(i);
                verify(cell, "cell " + i);
                order.push(cell.children[0].Accessible.name.split(",")[0]);
            }
            compare(order, ["photo_3.jpg", "photo_0.jpg", "photo_6.jpg", "photo_4.jpg"]);

            // Tab reaches the banner's actions; Space on "Clear All" drops the failed item.
            const retry = findNamed(view, "retryUploadFailures");
            const clear = findNamed(view, "clearUploadFailures");
            compare(retry.Accessible.name, "Retry All");
            compare(clear.Accessible.name, "Clear All");
            view.forceActiveFocus();
            let steps = 0;
            while (!clear.activeFocus && steps++ < 20)
                keyClick(Qt.Key_Tab);
            verify(clear.activeFocus);
            keyClick(Qt.Key_Space);
            tryCompare(view.controller, "uploadFailedCount", 0);
            verify(!failures.visible);
            // The keyboard moves on to a control still on screen instead of going with the banner.
            const holder = view.Window.activeFocusItem;
            verify(holder && holder.visible && holder.activeFocusOnTab, String(holder));
            compare(view.controller.totalCount, 6);
            tryCompare(grid, "count", 3);
            for (const control of pressables(view, []))
                verify(control.Accessible.name !== "", control.objectName);
        }

        function test_pipelineEscapeGoesBack() {
            Navigator.replaceAll(Routes.home);
            Navigator.push(Routes.uploadStatus);
            compare(Navigator.requestedRoute, Routes.uploadStatus);
            const view = createTemporaryObject(pipelineComponent, scene);
            view.forceActiveFocus();
            keyClick(Qt.Key_Escape);
            compare(Navigator.requestedRoute, Routes.home);
        }

        function test_pipelineWithoutItems_data() {
            return [{
                    "tag": "nothing ever uploaded",
                    "history": false,
                    "shown": "noRecentUploads"
                }, {
                    "tag": "recent uploads",
                    "history": true,
                    "shown": "historyTiles"
                }];
        }
        function test_pipelineWithoutItems(data) {
            if (data.history)
                StatusTest.addHistory("Goa Trip 2026", 3);
            const view = createTemporaryObject(pipelineComponent, scene);
            verify(!findNamed(view, "pipelineCounts").visible);
            verify(!findNamed(view, "uploadFailuresBanner").visible);
            verify(!findNamed(view, "uploadItemGrid"));
            tryVerify(() => findNamed(view, data.shown) !== null, 1000, data.shown);
        }
    }
}
