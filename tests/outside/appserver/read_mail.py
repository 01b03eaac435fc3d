#!/usr/bin/env python3
"""Reads a mail file with Python's own parser and prints what a mail program would show:
the decoded subject, the recipient, the content types in order, then each text part decoded,
each after a line "--<type>--". Exits non-zero when the parser reports a defect."""
import email
import email.policy
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)

defects = list(message.defects)
for part in message.walk():
    defects += part.defects
if defects:
    print("defects:", defects)
    sys.exit(1)

print(str(message["Subject"]))
print(str(message["To"]))
print(",".join(part.get_content_type() for part in message.walk()))
for part in message.walk():
    if part.get_content_maintype() == "text":
        print("--" + part.get_content_type() + "--")
        sys.stdout.write(part.get_content())
