"""Connection-request protocol: profile reports, the final results and the end line."""
import json
import sys

links = [entry["linkedin_url"] for entry in json.loads(sys.argv[1])]
print(f"PROGRESS:START:{len(links)}", flush=True)
for link in links:
    print(f"PROGRESS:COMPLETE:{link}", flush=True)
print(f"PROGRESS:COMPLETE:{links[0]}", flush=True)
print('{"total_processed": 2, "total_successful": 2, "failed_profiles": []}', flush=True)
print("Connection requests completed successfully", flush=True)
print('PROGRESS:OUTREACH_ALL_COMPLETE:{"sent": 2}', flush=True)
