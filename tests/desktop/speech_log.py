"""A speech server for Orca that writes what Orca says, one utterance a line, to
the file named by PELKIN_SPEECH_LOG instead of sounding it: the desktop checks run
without audio, and a real synthesizer there would hold Orca up.
Orca loads it as its speech-server factory (speechServerFactory "speech_log")."""

import os

from orca import speechserver


class SpeechServer(speechserver.SpeechServer):
    _server = None

    @staticmethod
    def getFactoryName():
        return "Speech log"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._server is None:
            SpeechServer._server = SpeechServer()
        return SpeechServer._server

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._server = None

    def getInfo(self):
        return ["Speech log", "speech-log"]

    def getVoiceFamilies(self):
        return []

    def _write(self, text):
        with open(os.environ["PELKIN_SPEECH_LOG"], "a", encoding="utf-8") as log:
            log.write(text.replace("\n", " ") + "\n")

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            self._write(text)

    def speakCharacter(self, character, acss=None):
        self._write(character)

    def speakKeyEvent(self, event, acss=None):
        pass

    def sayAll(self, utteranceIterator, progressCallback):
        for context, acss in utteranceIterator:
            self._write(context.utterance)
