"""A port that is taken, by another program or by a second copy: the warning box, an end that
saves nothing, and the first copy keeps the port and its senders."""

from harness.case import ProgramTest
from harness.clients import occupy
from harness.formats import display_line, settings_bytes


class PortInUseTest(ProgramTest):
    def settings_not_to_save(self):
        # A seventh line would be gone after any save.
        return settings_bytes(self.port, 100, 50, 480, 640, 0, extra=["not saved"])

    def assert_box_ends_the_copy(self, program, settings):
        box = program.wait_box()
        self.assertEqual(program.box_text(box), f"Couldn't bind to port {self.port}!")
        self.assertFalse(program.box_owned(box), "the box has no owner: the listener shows it")
        self.assertTrue(program.box_on_top(box), "the box stays above other windows")
        program.close_box(box)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(program.read_settings(), settings)

    def test_port_held_by_another_program(self):
        holder = occupy(self.port)
        self.addCleanup(holder.close)
        settings = self.settings_not_to_save()
        self.program.write_settings(settings)
        self.program.start()
        self.assert_box_ends_the_copy(self.program, settings)

    def test_second_copy_warns_and_ends_and_the_first_keeps_the_port(self):
        self.start()
        first = self.program.main_window_handle()
        second = self.another_program()
        settings = self.settings_not_to_save()
        second.write_settings(settings)
        second.start()
        self.assert_box_ends_the_copy(second, settings)

        # The first copy still has every sender: no second bind took the port from it.
        self.connect().send(b"to the first copy\n")
        self.program.wait_shown(
            lambda text: text == display_line("127.0.0.2", "to the first copy"))
        self.assertTrue(self.program.running())
        self.assertEqual(self.program.main_window_handle(), first)
