import QtQuick
import QtQuick.Controls
import QtTest
import Lumivast
import SigninTest

Item {
    id: scene
    width: 1000
    height: 760

    Component {
        id: authView
        DesktopAuthView {
            anchors.fill: parent
        }
    }

    Component {
        id: otpStepComponent
        OtpStep {
            width: 360
        }
    }

    Component {
        id: consentComponent
        DesktopTermsConsent {
            width: 360
            termsUrl: "https://lumivast.app/terms-and-conditions"
            privacyUrl: "https://lumivast.app/privacy-policy"
        }
    }

    SignalSpy {
        id: toggledSpy
        signalName: "toggled"
    }

    SignalSpy {
        id: legalSpy
        signalName: "legalLinkActivated"
    }

    TestCase {
        id: test
        name: "SignIn"
        when: windowShown

        property var view: null

        function init() {
            verify(DevServer.reset())
            verify(DevServer.settings({ "sms_resend_interval_seconds": 0 }))
            test.view = createTemporaryObject(authView, scene)
            verify(test.view)
            tryVerify(() => phoneStep() !== null && phoneStep().controller.phoneHintRequested)
        }

        function cleanup() {
            for (let i = AppToast.count - 1; i >= 0; --i)
                AppToast.dismiss(AppToast.data(AppToast.index(i, 0), AppToast.ToastIdRole))
        }

        function phoneStep() {
            return findChild(test.view, "sendButton") ? findChild(test.view, "sendButton").parent : null
        }

        function otpStep() {
            const button = findChild(test.view, "verifyButton")
            return button ? button.parent : null
        }

        function typeText(item, text) {
            mouseClick(item)
            for (let i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function phoneInput() {
            return findChild(test.view, "phoneInput")
        }

        function tickConsent() {
            mouseClick(findChild(test.view, "termsCheckbox"))
            verify(phoneStep().controller.termsAccepted)
        }

        function test_consent_unticked_warns_and_sends_nothing() {
            typeText(phoneInput(), "5555550101")
            compare(phoneStep().controller.fullPhone, "+915555550101")
            const button = findChild(test.view, "sendButton")
            compare(button.opacity, 0.5)
            const toasts = AppToast.count
            mouseClick(button)
            compare(AppToast.count, toasts + 1)
            compare(AppToast.data(AppToast.index(0, 0), AppToast.MessageRole),
                    "Please accept the Terms of Service and Privacy Policy to continue.")
            compare(test.view.showOtp, false)
            compare(phoneStep().controller.isLoading, false)
            compare(DevServer.otp(phoneStep().controller.fullPhone), "")
            tickConsent()
            compare(button.opacity, 1)
        }

        function test_short_number_rejected() {
            compare(findChild(test.view, "dialCode").text, "+91")
            typeText(phoneInput(), "987654")
            tickConsent()
            mouseClick(findChild(test.view, "sendButton"))
            const error = findChild(test.view, "phoneError")
            tryCompare(error, "visible", true)
            compare(error.text, "Please enter a valid phone number")
            compare(test.view.showOtp, false)
        }

        function test_switching_country_keeps_digits() {
            typeText(phoneInput(), "2125551234")
            compare(phoneStep().controller.fullPhone, "+912125551234")
            const field = findChild(test.view, "phoneField")
            mouseClick(findChild(test.view, "dialCode"))
            tryCompare(field.picker, "opened", true)
            field.picker.searchField.text = "United States"
            tryVerify(() => field.picker.list.count >= 1)
            const row = field.picker.list.itemAtIndex(0)
            verify(row)
            compare(row.isoCode, "US")
            mouseClick(row)
            tryCompare(field.picker, "visible", false)
            compare(field.selected.isoCode, "US")
            compare(findChild(test.view, "dialCode").text, "+1")
            compare(phoneInput().text, "2125551234")
            compare(phoneStep().controller.fullPhone, "+12125551234")
        }

        function test_picker_search_data() {
            return [
                { tag: "91", query: "91", names: ["India"] },
                { tag: "in", query: "in", names: ["India", "China", "Argentina"] }
            ]
        }

        function test_picker_search(data) {
            const field = findChild(test.view, "phoneField")
            mouseClick(findChild(test.view, "dialCode"))
            tryCompare(field.picker, "opened", true)
            const all = field.picker.list.count
            field.picker.searchField.text = data.query
            const model = field.picker.model
            verify(model.count < all)
            compare(field.picker.list.count, model.count)
            const shown = []
            for (let i = 0; i < model.count; ++i)
                shown.push(model.get(i).name)
            for (const name of data.names)
                verify(shown.indexOf(name) >= 0, name + " missing for " + data.query)
            field.picker.close()
        }

        function test_enterInTheSearchPicksTheFirstMatch_data() {
            return [
                { tag: "by name", query: "united states", isoCode: "US", dial: "+1" },
                { tag: "by part of a name", query: "germ", isoCode: "DE", dial: "+49" },
                { tag: "no match", query: "zzzz", isoCode: "", dial: "+91" }
            ]
        }

        function test_enterInTheSearchPicksTheFirstMatch(data) {
            const field = findChild(test.view, "phoneField")
            const picker = field.picker
            mouseClick(findChild(test.view, "dialCode"))
            tryCompare(picker, "opened", true)
            tryVerify(() => picker.searchField.activeFocus)
            typeText(picker.searchField, data.query)
            if (data.isoCode !== "") {
                tryVerify(() => picker.model.count >= 1)
                compare(picker.model.get(0).isoCode, data.isoCode)
            } else {
                tryCompare(picker.model, "count", 0)
            }
            keyClick(Qt.Key_Return)
            if (data.isoCode === "") {
                wait(100)
                verify(picker.opened)
                keyClick(Qt.Key_Escape)
                tryCompare(picker, "visible", false)
                compare(field.selected.isoCode, "IN")
            } else {
                tryCompare(picker, "visible", false)
                compare(field.selected.isoCode, data.isoCode)
            }
            compare(findChild(test.view, "dialCode").text, data.dial)
        }

        function test_five_digits_need_six() {
            PendingOtpPhone.set("+15555550101")
            const step = createTemporaryObject(otpStepComponent, scene)
            verify(step)
            compare(step.controller.phone, "+15555550101")
            step.otpInput.input.forceActiveFocus()
            for (const digit of "12345")
                keyClick(digit)
            compare(step.otpInput.text, "12345")
            mouseClick(findChild(step, "verifyButton"))
            const error = findChild(step, "otpError")
            tryCompare(error, "visible", true)
            compare(error.text, "Please enter the 6-digit code")
            compare(step.controller.isVerifying, false)
        }

        function test_back_does_nothing_while_verifying() {
            const number = "+15555550103" // a disabled account
            verify(DevServer.sendCode(number))
            verify(DevServer.fault({ "method": "POST", "path_prefix": "/auth/v1/verify", "delay_ms": 1500 }))
            test.view.codeSentTo(number)
            tryVerify(() => otpStep() !== null)
            const step = otpStep()
            step.otpInput.input.forceActiveFocus()
            for (const digit of DevServer.otp(number))
                keyClick(digit)
            verify(step.controller.isVerifying)
            compare(step.controller.canGoBack, false)
            mouseClick(findChild(step, "backLink"))
            compare(test.view.showOtp, true)

            // The checks end with the account refused and signed out, on the same step.
            tryCompare(step.controller, "isVerifying", false, 10000)
            verify(step.controller.error.startsWith("Your account has been disabled."))
            verify(!DevServer.signedIn())
            compare(step.controller.canGoBack, true)
            // Well apart from the first click, so the two do not make a double click.
            mouseClick(findChild(step, "backLink"), undefined, undefined, Qt.LeftButton, Qt.NoModifier, 1000)
            tryCompare(test.view, "showOtp", false)
        }

        function test_back_and_send_again_restarts_countdown() {
            const number = "+15555550101"
            const field = findChild(test.view, "phoneField")
            field.pick(Countries.findOrDefault("US"))
            typeText(phoneInput(), "5555550101")
            tickConsent()
            mouseClick(findChild(test.view, "sendButton"))
            tryCompare(test.view, "showOtp", true, 10000)
            compare(test.view.otpPhone, number)
            tryVerify(() => otpStep() !== null)
            const first = otpStep()
            compare(first.controller.phone, number)
            compare(findChild(first, "countdownText").text, "Resend in 01:00")
            tryVerify(() => first.controller.countdown < 60, 3000)
            verify(DevServer.otp(number).length === 6)

            mouseClick(findChild(first, "backLink"))
            tryCompare(test.view, "showOtp", false)
            tryVerify(() => phoneStep() !== null && otpStep() === null)
            // The phone step starts afresh.
            compare(phoneInput().text, "")
            compare(phoneStep().controller.termsAccepted, false)

            findChild(test.view, "phoneField").pick(Countries.findOrDefault("US"))
            typeText(phoneInput(), "5555550101")
            tickConsent()
            mouseClick(findChild(test.view, "sendButton"))
            tryCompare(test.view, "showOtp", true, 10000)
            tryVerify(() => otpStep() !== null)
            const second = otpStep()
            verify(second !== first)
            compare(second.controller.countdown, 60)
            compare(findChild(second, "countdownText").text, "Resend in 01:00")
        }

        function test_consent_by_keyboard_and_mouse() {
            const consent = createTemporaryObject(consentComponent, scene, { "y": 600 })
            toggledSpy.target = consent
            legalSpy.target = consent
            toggledSpy.clear()
            legalSpy.clear()
            const box = findChild(consent, "termsCheckbox")
            compare(box.Accessible.role, Accessible.CheckBox)
            compare(box.Accessible.name, "I have read and agree to the Terms of Service and Privacy Policy.")

            box.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(toggledSpy.count, 1)
            compare(toggledSpy.signalArguments[0][0], true)
            keyClick(Qt.Key_Tab)
            const terms = findChild(consent, "termsLink")
            verify(terms.activeFocus)
            compare(terms.Accessible.role, Accessible.Link)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Tab)
            verify(findChild(consent, "privacyLink").activeFocus)
            keyClick(Qt.Key_Space)
            compare(legalSpy.count, 2)
            compare(legalSpy.signalArguments[0][0], "https://lumivast.app/terms-and-conditions")
            compare(legalSpy.signalArguments[1][0], "https://lumivast.app/privacy-policy")
            compare(toggledSpy.count, 1)

            // The mouse: a link opens its page only; the sentence around it toggles.
            mouseClick(terms)
            compare(legalSpy.count, 3)
            compare(toggledSpy.count, 1)
            mouseClick(findChild(consent, "termsSentence"), 2, 2)
            compare(toggledSpy.count, 2)
        }

        function test_phone_step_keyboard() {
            const input = phoneInput()
            tryVerify(() => input.activeFocus)
            compare(input.Accessible.name, "Phone number")

            // The picker opens on the country button and gives the keyboard back on Escape.
            keyClick(Qt.Key_Backtab)
            const country = findChild(test.view, "countryButton")
            verify(country.activeFocus)
            compare(country.Accessible.name, "Country: India, +91")
            keyClick(Qt.Key_Return)
            const picker = findChild(test.view, "phoneField").picker
            tryCompare(picker, "opened", true)
            tryVerify(() => picker.searchField.activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(picker, "visible", false)
            tryVerify(() => country.activeFocus)
            compare(findChild(test.view, "phoneField").selected.isoCode, "IN")

            // Tab on: number, consent box, both links, then the button.
            const order = ["phoneInput", "termsCheckbox", "termsLink", "privacyLink", "sendButton"]
            for (const name of order) {
                keyClick(Qt.Key_Tab)
                verify(findChild(test.view, name).activeFocus, name)
            }
        }
    }
}
