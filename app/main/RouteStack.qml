import QtQuick
import QtQuick.Controls
import Lumivast

// Mirrors the C++ route stack. Each route fades in over 200 ms with its own curve.
StackView {
    id: stack

    property int fadeCurve: Easing.Linear

    // A page the stack did not create, which it hands back to its old parent when removed.
    property Item adopted: null

    function pageAt(index) {
        const page = Navigator.pageFor(index)
        stack.fadeCurve = page.eased ? Easing.OutCubic : Easing.Linear
        return page
    }

    // Shows the navigator's whole stack at once; `firstPage`, when given, is the bottom route's
    // page already built elsewhere, taken over instead of built again.
    function build(firstPage) {
        stack.clear(StackView.Immediate)
        for (let index = 0; index < Navigator.depth; ++index) {
            const page = stack.pageAt(index)
            if (index === 0 && firstPage) {
                stack.adopted = firstPage
                stack.push(firstPage, {}, StackView.Immediate)
            } else {
                stack.push(page.url, page.properties, StackView.Immediate)
            }
        }
    }

    // Once removed, an adopted page is no one's: it goes, as pages the stack built do.
    Connections {
        target: stack.adopted

        function onParentChanged() {
            const page = stack.adopted
            if (page.parent === stack)
                return
            stack.adopted = null
            page.destroy()
        }
    }

    Connections {
        target: Navigator

        function onPushed() {
            const page = stack.pageAt(Navigator.depth - 1)
            stack.push(page.url, page.properties)
        }
        function onReplacedTop() {
            const page = stack.pageAt(Navigator.depth - 1)
            stack.replace(page.url, page.properties)
        }
        function onReplacedAll() {
            const page = stack.pageAt(0)
            stack.clear(StackView.Immediate)
            stack.push(page.url, page.properties)
        }
        function onPopped(count) {
            stack.fadeCurve = Easing.Linear
            stack.pop(stack.get(Math.max(0, stack.depth - 1 - count)))
        }
    }

    readonly property Transition fadeIn: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 200
            easing.type: stack.fadeCurve
        }
    }
    readonly property Transition fadeOut: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: 200
            easing.type: stack.fadeCurve
        }
    }

    pushEnter: fadeIn
    pushExit: fadeOut
    popEnter: fadeIn
    popExit: fadeOut
    replaceEnter: fadeIn
    replaceExit: fadeOut
}
