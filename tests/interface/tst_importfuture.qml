import QtQuick 2.15
import QtTest 1.15
import QuickFuture 1.0

// The import's frames reach scripts through Future.onFinished, as an array.
TestCase {
    id: root
    name: "ImportFuture"

    property var received: null
    property int calls: 0

    function init() {
        received = null
        calls = 0
    }

    function watch(urls) {
        Future.onFinished(CW.getFramesOfAnimations(urls), function(frames) {
            root.received = frames
            root.calls += 1
        })
    }

    function test_emptyRequestGivesAnEmptyArray() {
        watch([])
        tryVerify(function() { return root.calls === 1 })
        verify(Array.isArray(received))
        compare(received.length, 0)
    }

    function test_stillsComeBackInOrder() {
        const first = "file:///nowhere/first.png"
        const second = "file:///nowhere/second.bmp"
        watch([first, second])
        tryVerify(function() { return root.calls === 1 })
        compare(received.length, 2)
        compare(received[0], first)
        compare(received[1], second)
        wait(20)
        compare(calls, 1)
    }

    function test_requestWhileRunningNeverCallsBack() {
        watch(["file:///nowhere/a.png"])
        // Refused at once (one import at a time): its callback never runs.
        Future.onFinished(CW.getFramesOfAnimations(["file:///nowhere/b.png"]), function() { root.calls += 100 })
        tryVerify(function() { return root.calls === 1 })
        wait(20)
        compare(calls, 1)
    }
}
