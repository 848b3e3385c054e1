"""How the scripts describe the founder's company to the AI service: the funding amount as the
app's own message generator writes it, never in the stored form an English reader misreads."""

from __future__ import annotations

import unittest

import tests.scripts.support  # noqa: F401  (puts Scripts/ on the import path)
from dorizozo_automation.writing import AIWriter, funding_amount_text


class RecordingClient:
    def __init__(self) -> None:
        self.prompts: list[str] = []

    def chat(self, system: str, user: str) -> str:
        self.prompts.append(user)
        return "Message text."


class FundingAmountTextTest(unittest.TestCase):
    def test_stored_amounts_are_written_as_the_app_writes_them_and_other_forms_pass_as_they_are(self) -> None:
        cases = [
            ("2.500.000", "2.5M"), ("1.250.000", "1.25M"), ("5.000.000", "5M"), ("5000000", "5M"),
            ("1.000", "1K"), ("500.000", "500K"), ("999", "999"),
            # Never rounded to another amount: the fraction stays, or every digit does.
            ("2.345.678", "2345678"), ("2.500.000.000", "2500M"),
            ("$2.5M", "$2.5M"), ("2,500,000", "2,500,000"), ("5.000.0001", "5.000.0001"), ("", ""), (None, ""),
        ]
        for stored, written in cases:
            with self.subTest(stored=stored):
                self.assertEqual(written, funding_amount_text(stored))

    def test_the_ai_reads_the_amount_in_the_written_form(self) -> None:
        client = RecordingClient()
        AIWriter(client).outreach_message("Say hello.", {"company_name": "Orbit Farms", "funding_amount": "2.500.000"},
                                          {"name": "Jane Doe"})
        [prompt] = client.prompts
        self.assertIn("funding_amount: 2.5M", prompt)
        self.assertNotIn("2.500.000", prompt)
        self.assertIn("company_name: Orbit Farms", prompt)


if __name__ == "__main__":
    unittest.main()
