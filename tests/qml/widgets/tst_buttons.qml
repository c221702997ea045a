import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 600
    height: 400

    property int primaryRuns: 0
    property int tapRuns: 0
    property int secondaryRuns: 0

    PrimaryButton {
        id: primary
        x: 20
        y: 20
        text: "Continue"
        icon: "arrow_forward"
        action: function () { scene.primaryRuns += 1 }
    }

    TapScale {
        id: tap
        x: 20
        y: 120
        width: 160
        height: 48
        action: function () { scene.tapRuns += 1 }

        Rectangle {
            width: 160
            height: 48
            color: AppTheme.primary
        }
    }

    SecondaryButton {
        id: secondary
        x: 20
        y: 220
        text: "Skip"
        action: function () { scene.secondaryRuns += 1 }
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() {
            scene.primaryRuns = 0
            scene.tapRuns = 0
            scene.secondaryRuns = 0
            primary.busy = false
        }

        function test_primaryRunsItsAction() {
            verify(primary.width >= findChild(primary, "label").implicitWidth + 48)
            mouseClick(primary)
            compare(scene.primaryRuns, 1)
            verify(findChild(primary, "label").visible)
            verify(!findChild(primary, "spinner").visible)
        }

        function test_busyIgnoresClicksAndShowsSpinner() {
            primary.busy = true
            verify(findChild(primary, "spinner").visible)
            verify(!findChild(primary, "label").visible)
            mouseClick(primary)
            mouseClick(primary)
            compare(scene.primaryRuns, 0)

            primary.busy = false
            mouseClick(primary)
            compare(scene.primaryRuns, 1)
        }

        function test_tapScaleRunsOncePerClick_data() {
            return [{ tag: "one click", clicks: 1 }, { tag: "three clicks", clicks: 3 }]
        }

        function test_tapScaleRunsOncePerClick(data) {
            for (let i = 0; i < data.clicks; ++i) {
                mouseClick(tap)
                wait(120)
            }
            compare(scene.tapRuns, data.clicks)
        }

        function test_tapScaleShrinksWhilePressed() {
            const content = tap.children[0]
            mousePress(tap)
            tryCompare(content, "scale", AppTheme.tapScale)
            compare(scene.tapRuns, 0)
            mouseRelease(tap)
            tryCompare(content, "scale", 1)
            compare(scene.tapRuns, 1)
        }

        function test_pressOutsideReleaseDoesNotRun() {
            mousePress(tap, 10, 10)
            mouseMove(tap, 400, 10)
            mouseRelease(tap, 400, 10)
            compare(scene.tapRuns, 0)
        }

        function test_secondaryRunsItsAction() {
            mouseClick(secondary)
            compare(scene.secondaryRuns, 1)
        }
    }
}
