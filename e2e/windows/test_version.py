"""What Windows shows of the executable before it runs: its version resource."""

from harness.case import ProgramTest


class VersionTest(ProgramTest):
    def test_version_resource(self):
        version = self.system.probe.version(self.system.binary)
        self.assertEqual(version["ProductName"], "Harkenwire")
        self.assertEqual(version["ProductVersion"], self.system.version)
        self.assertEqual(version["OriginalFilename"], "harkenwire.exe")
