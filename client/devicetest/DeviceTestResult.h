#pragma once

// The answers of the device test: which checks were answered and passed.
class DeviceTestResult
{
public:
    bool allPassed() const { return m_cameraPassed && m_speakerPassed && m_microphonePassed; }
    // The page of the first check that has not passed (1 camera, 2 speaker,
    // 3 microphone); 1 when all passed.
    int firstFailedPage() const
    {
        if (!m_cameraPassed)
            return 1;
        if (!m_speakerPassed)
            return 2;
        if (!m_microphonePassed)
            return 3;
        return 1;
    }

    void setCameraTested(bool on) { m_cameraTested = on; }
    void setSpeakerTested(bool on) { m_speakerTested = on; }
    void setMicrophoneTested(bool on) { m_microphoneTested = on; }
    void setCameraPassed(bool on) { m_cameraPassed = on; }
    void setSpeakerPassed(bool on) { m_speakerPassed = on; }
    void setMicrophonePassed(bool on) { m_microphonePassed = on; }

    bool cameraPassed() const { return m_cameraPassed; }
    bool speakerPassed() const { return m_speakerPassed; }
    bool microphonePassed() const { return m_microphonePassed; }

private:
    bool m_cameraTested = false;
    bool m_speakerTested = false;
    bool m_microphoneTested = false;
    bool m_cameraPassed = false;
    bool m_speakerPassed = false;
    bool m_microphonePassed = false;
};
